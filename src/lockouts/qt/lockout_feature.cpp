/*
 * Wires lockouts into the main window. The constructor adds the menu actions and starts with an
 * empty engine and a LockoutLive marked unavailable. ensureOpen, called on the first fix source or
 * the first dialog, opens the lockout file once and offers a new file beside one that cannot be
 * used. When it succeeds it replaces engine_ and live_ with objects bound to the database, so
 * references taken earlier from live() or engine() no longer refer to live objects. showDialog and
 * lockOutPlace call ensureOpen first, and database failures later switch LockoutLive off and post
 * a message.
 */
#include "lockouts/qt/lockout_feature.h"

#include <QFileDialog>
#include <QMenu>
#include <QWidget>

#include "gps/qt/locale_unit.h"
#include "lockouts/qt/lockout_options.h"
#include "lockouts/qt/lockouts_dialog.h"
#include "window/modal_guard.h"

namespace veltra::lockouts {

namespace {
constexpr const char* kTitle = "Veltra Scope";
}

// Runs `show` directly when no top-most window is set, otherwise passes it to ModalGuard with that
// window and the settings store. Both returns feed one deduced `auto` type, so ModalGuard's result
// must have the type `show()` returns.
template <class Show>
auto LockoutFeature::guarded(Show&& show) {
    if (!topMost_) {
        return show();
    }
    return ModalGuard(*topMost_, store_, std::forward<Show>(show));
}

LockoutFeature::LockoutFeature(QWidget& window, SettingsStore& store, Prompt& prompt,
                               QMenu* optionsMenu, QMenu* popupOptionsMenu, QMenu* popupMenu)
    : QObject(&window),
      window_(window),
      store_(store),
      prompt_(prompt),
      engine_(std::make_unique<LockoutEngine>()),
      live_(std::make_unique<LockoutLive>(*engine_, store_, fix_)) {
    // Nothing works before the file is open: an alert before then sounds.
    live_->setAvailable(false);
    // The placeholder LockoutLive gets the locale too, so its unit choice matches the one
    // ensureOpen builds later.
    live_->setImperialLocale(gps::ImperialLocale());
    // The same "Loc&kouts..." action goes into each options menu that was given; the two object
    // names differ so each action can be found by name.
    for (auto [menu, name] : {std::pair{optionsMenu, "lockoutsAction"},
                              std::pair{popupOptionsMenu, "popupLockoutsAction"}}) {
        if (!menu) {
            continue;
        }
        QAction* a = menu->addAction(QStringLiteral("Loc&kouts..."));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, &LockoutFeature::showDialog);
    }
    if (popupMenu) {
        QAction* current = popupMenu->addAction(QStringLiteral("Lock Out Current Alert"));
        current->setObjectName(QStringLiteral("lockOutCurrentAlertAction"));
        current->setVisible(false);
        connect(current, &QAction::triggered, this, &LockoutFeature::lockOutCurrentAlert);
        // Rechecked each time the tray menu opens; `live_` is read through `this`, so after
        // ensureOpen replaces it the lambda asks the new LockoutLive.
        connect(popupMenu, &QMenu::aboutToShow, this,
                [this, current] { current->setVisible(live_->CanLockOutCurrentAlert()); });
    }
}

void LockoutFeature::lockOutCurrentAlert() {
    // Zero lockouts made is the only failure signal; the message lists the possible reasons
    // because the count does not say which one it was.
    if (live_->LockOutCurrentAlert() == 0) {
        tell(
            QStringLiteral("The alert could not be locked out: there is no alert, no "
                           "position, or only laser is lit."));
    }
}

QString LockoutFeature::lockOutPlace(const LitBands& bands, const Place& place,
                                     std::optional<double> heading, double fixTime) {
    // Before the file is open live_ is the unavailable placeholder, so opening is tried first, and
    // a file that later failed also stops here.
    if (!ensureOpen() || !live_->available()) {
        tell(QStringLiteral("Lockouts are off: their file %1 cannot be used.").arg(path_));
        return {};
    }
    if (live_->LockOutPlace(bands, place, heading, fixTime) == 0) {
        // A file that failed just now has been told of already.
        if (live_->available()) {
            tell(
                QStringLiteral("Only K, X and Ka can be locked out; this alert has none of them."));
        }
        return {};
    }
    QStringList names;
    // Only X, K and Ka are named, in that order and joined by spaces. For example, K and Ka lit at
    // 48.137, 11.575 gives "K Ka locked out at 48.137000, 11.575000."
    for (Band b : {kX, kK, kKa}) {
        if (bands.at(b)) {
            names << QString::fromLatin1(BandName(b));
        }
    }
    return QStringLiteral("%1 locked out at %2, %3.")
        .arg(names.join(QLatin1Char(' ')))
        .arg(place.latitude, 0, 'f', 6)
        .arg(place.longitude, 0, 'f', 6);
}

LockoutFeature::~LockoutFeature() = default;

void LockoutFeature::tell(const QString& text) {
    prompt_.show(kTitle, text.toStdString(), PromptIcon::Exclamation, PromptButtons::Ok);
}

void LockoutFeature::setFixSource(const CurrentFix* fix) {
    // LockoutLive holds a reference to fix_ and not to the source, so changing or clearing the
    // source needs no rebuild.
    fix_.source = fix;
    if (fix) {
        ensureOpen();
    }
}

bool LockoutFeature::ensureOpen() {
    // Opening is tried once per run: later calls report the first outcome and never ask again.
    if (tried_) {
        return db_ != nullptr;
    }
    tried_ = true;
    const auto chosen = store_.value(kSettingsSection, "LockoutFile");
    // An unset or empty "LockoutFile" setting falls back to DefaultLockoutPath().
    std::string path = chosen && !chosen->empty() ? *chosen : DefaultLockoutPath();
    DbProblem problem;
    std::string detail;
    db_ = LockoutDb::Open(path, problem, detail);
    if (!db_) {
        const std::string beside = NewPathBeside(path);
        const std::string question = ProblemText(problem, path, detail) +
                                     "\n\nStart a new lockouts file beside it, at " + beside +
                                     "? The old file is left as it is.";
        // Only Yes tries the new path, and the setting is rewritten only if that file opens. A
        // declined or failed offer leaves the stored choice unchanged.
        if (prompt_.show(kTitle, question, PromptIcon::Exclamation, PromptButtons::YesNo) ==
            PromptAnswer::Yes) {
            db_ = LockoutDb::Open(beside, problem, detail);
            if (db_) {
                path = beside;
                store_.setValue(kSettingsSection, "LockoutFile", beside);
            } else {
                tell(QString::fromStdString(ProblemText(problem, beside, detail)));
            }
        }
    }
    // Set even on failure, so the "cannot be used" messages can name the file.
    path_ = QString::fromStdString(path);
    if (!db_) {
        return false;
    }
    // From here on, any failure the database reports turns muting off for the rest of the run.
    db_->onFailure = [this](const std::string& why) {
        live_->setAvailable(false);
        // Told once the event that wrote has returned: most writes come from
        // an alert's start, whose pulse must not wait on a message box, nor
        // the port's events run inside it.
        const QString text = QStringLiteral(
                                 "Lockouts could not be saved to %1 (%2). Until the program is "
                                 "started again, lockouts mute nothing and every alert sounds.")
                                 .arg(path_, QString::fromStdString(why));
        // `this` as context: if the feature is destroyed before the queued call runs, Qt drops the
        // call.
        QMetaObject::invokeMethod(
            this, [this, text] { tell(text); }, Qt::QueuedConnection);
    };
    // The order is required. The engine is made and loaded from the database, and LockoutLive is
    // rebuilt afterwards because it keeps a reference to the engine.
    engine_ = std::make_unique<LockoutEngine>(db_.get());
    engine_->Load(db_->LoadAll());
    live_ = std::make_unique<LockoutLive>(*engine_, store_, fix_);
    live_->setImperialLocale(gps::ImperialLocale());
    return true;
}

void LockoutFeature::showDialog() {
    if (!ensureOpen()) {
        tell(QStringLiteral("Lockouts are off: their file %1 cannot be used.").arg(path_));
        return;
    }
    // The file boxes are parented to the main window; questions and notices go through the same
    // Prompt as the feature's own messages.
    LockoutsDialog::Ask ask{
        [this](bool saving) {
            const QString filter = QStringLiteral("Lockouts (*.csv *.gpx);;All Files (*)");
            // Over the dialog, which keeps the window out of the top band.
            return saving
                       ? QFileDialog::getSaveFileName(&window_, QStringLiteral("Export Lockouts"),
                                                      QStringLiteral("lockouts.csv"), filter)
                       : QFileDialog::getOpenFileName(&window_, QStringLiteral("Import Lockouts"),
                                                      QString(), filter);
        },
        [this](const QString& question) {
            return prompt_.show(kTitle, question.toStdString(), PromptIcon::Question,
                                PromptButtons::YesNo) == PromptAnswer::Yes;
        },
        [this](const QString& text) {
            prompt_.show(kTitle, text.toStdString(), PromptIcon::Information, PromptButtons::Ok);
        }};
    LockoutsDialog dialog(*engine_, std::move(ask), &window_);
    // Parented to the dialog, so the options widget is destroyed with it when showDialog returns.
    dialog.setOptions(new LockoutOptions(store_, gps::ImperialLocale(), &dialog));
    // exec is run through guarded so a top-most window gives way while the dialog is up.
    guarded([&] { return dialog.exec(); });
}

}  // namespace veltra::lockouts
