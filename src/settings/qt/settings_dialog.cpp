/*
 * Builds the settings dialog's General tab, fills it from the store and writes it back when OK is
 * pressed. The constructor must run BuildControls, PlaceControls, SetTabOrder and restoreSettings
 * in that order, because placing and ordering need the widgets built and loading needs every
 * control to exist. Each seconds box and its spinner update one another through their change
 * signals. RunSettingsDialog runs a dialog on the stack inside ModalGuard.
 */
#include "settings/qt/settings_dialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "autostart/qt/autostart_row.h"
#include "settings/qt/drive_settings_row.h"
#include "settings/qt/reconnect_option.h"
#include "settings/qt/spinner.h"
#include "settings/qt/tab_page.h"
#include "settings/qt/time_box.h"
#include "settings/qt/toggle_check_box.h"
#include "settings/settings_form.h"
#include "settings/time_box_rules.h"
#include "window/modal_guard.h"

namespace veltra::settings_dialog {

namespace {

// Design measures in twips.
// The additions sit below the original options, a row (540 twips) each: the
// drive recorder's, the start with the desktop session, then reconnecting by
// itself. The tab and everything under it moved down to make room.
constexpr int kRow = 540;
constexpr int kAutoMuteRow = 4365;  // the lowest original option
constexpr int kDriveRow = kAutoMuteRow + kRow;
constexpr int kAutostartRow = kDriveRow + kRow;
constexpr int kReconnectRow = kAutostartRow + kRow;
// With 540-twip rows the three added rows start at 4905, 5445 and 5985 twips, so kAdditions is
// 1620, the height added to the client area, the tab and the button tops.
constexpr int kAdditions = kReconnectRow - kAutoMuteRow;
// The client area is therefore 6240 by 7725 twips, and the buttons' top at 7065 sits below the
// tab's bottom at 6855 (180 + 6675).
constexpr QSize kClientSize(6240, 6105 + kAdditions);
constexpr QRect kTabRect(270, 180, 5685, 5055 + kAdditions);
constexpr QRect kOkRect(1785, 5445 + kAdditions, 1275, 375);
constexpr QRect kCancelRect(3180, 5445 + kAdditions, 1275, 375);

// Sets the Qt object name and returns the same pointer with its own type, so construction, naming
// and assignment fit in one expression.
template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

SettingsDialog::SettingsDialog(SettingsStore& store, TopMostOps& mainWindow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      store_(store),
      mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(QStringLiteral("Settings"));
    setModal(true);
    setSizeGripEnabled(false);
    BuildControls();
    PlaceControls();
    SetTabOrder();
    restoreSettings();
    okButton->setFocus(Qt::OtherFocusReason);
}

void SettingsDialog::BuildControls() {
    optionTabs = Named(new QTabWidget(this), "optionTabs");
    // The page is given the tab control so that it can measure its own offset below the tab strip;
    // widgets created here without a parent are reparented onto the page by place().
    auto* page = new TabPage(optionTabs);
    general_ = Named(page, "General");
    optionTabs->addTab(page, QStringLiteral("General"));

    autoConnectBox = Named(new ToggleCheckBox(QStringLiteral("Auto-Connect on program start")),
                           "autoConnectBox");
    autoMinimizeBox = Named(new ToggleCheckBox(QStringLiteral("Auto-Minimize on program start")),
                            "autoMinimizeBox");
    onTopBox = Named(new ToggleCheckBox(QStringLiteral("Keep Veltra Scope On Top")), "onTopBox");
    hideTitleBarBox = Named(new ToggleCheckBox(QStringLiteral("Hide TitleBar")), "hideTitleBarBox");
    hideMuteBox =
        Named(new ToggleCheckBox(QStringLiteral("Hide Mute Button (Next Time Program Starts)")),
              "hideMuteBox");
    keepAspectBox = Named(new ToggleCheckBox(QStringLiteral("Keep Aspect Ratio When Resizing")),
                          "keepAspectBox");
    autoHideBox =
        Named(new ToggleCheckBox(QStringLiteral("Auto-Minimize after alert terminates: wait")),
              "autoHideBox");
    hideSecondsBox = Named(new TimeBox, "hideSecondsBox");
    hideSecondsSpinner = Named(new Spinner, "hideSecondsSpinner");
    hideSecondsLabel = Named(new QLabel(QStringLiteral("Seconds")), "hideSecondsLabel");
    autoMuteBox = Named(
        new ToggleCheckBox(QStringLiteral("Auto-Mute detector after alert is in progress for")),
        "autoMuteBox");
    muteSecondsBox = Named(new TimeBox, "muteSecondsBox");
    muteSecondsSpinner = Named(new Spinner, "muteSecondsSpinner");
    muteSecondsLabel = Named(new QLabel(QStringLiteral("Seconds")), "muteSecondsLabel");
    driveRow_ = new DriveSettingsRow(this);
    autostartRow_ = new autostart::AutostartRow(this);
    // ReconnectOption is parented to the dialog, while its check box stays unparented until
    // PlaceControls puts it on the page.
    reconnectOption_ = new ReconnectOption(this);

    // Neither button answers Enter, and the dialog ignores Escape (see
    // keyPressEvent): a stray key must neither store nor drop the edits.
    okButton = Named(new QPushButton(QStringLiteral("&OK"), this), "okButton");
    cancelButton = Named(new QPushButton(QStringLiteral("&Cancel"), this), "cancelButton");
    for (QPushButton* b : {okButton, cancelButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    connect(okButton, &QPushButton::clicked, this, &SettingsDialog::onOkClicked);
    connect(cancelButton, &QPushButton::clicked, this, &SettingsDialog::onCancelClicked);
    // A typed time moves the matching spinner, and a spinner move rewrites the time text when
    // TextAfterSpinnerMove yields one.
    connect(hideSecondsBox, &TimeBox::timeTextChanged, this, &SettingsDialog::onHideSecondsEdited);
    connect(muteSecondsBox, &TimeBox::timeTextChanged, this, &SettingsDialog::onMuteSecondsEdited);
    connect(hideSecondsSpinner, &Spinner::spinValueChanged, this,
            &SettingsDialog::onHideSecondsSpun);
    connect(muteSecondsSpinner, &Spinner::spinValueChanged, this,
            &SettingsDialog::onMuteSecondsSpun);
}

void SettingsDialog::PlaceControls() {
    auto* page = static_cast<TabPage*>(general_);
    // Captioned controls pass mustFit so fittingScale widens the design for them; the time boxes
    // and spinners have no caption and keep their design size.
    page->place(autoConnectBox, QRect(225, 675, 2985, 240), true);
    page->place(autoMinimizeBox, QRect(225, 1215, 2985, 240), true);
    page->place(onTopBox, QRect(225, 1710, 2355, 285), true);
    page->place(hideTitleBarBox, QRect(225, 2250, 2535, 285), true);
    page->place(hideMuteBox, QRect(225, 2790, 3525, 285), true);
    page->place(keepAspectBox, QRect(225, 3240, 3525, 420), true);
    page->place(autoHideBox, QRect(225, 3825, 3120, 285), true);
    page->place(hideSecondsBox, QRect(3375, 3825, 510, 330));
    page->place(hideSecondsSpinner, QRect(3870, 3825, 330, 330));
    page->place(hideSecondsLabel, QRect(4275, 3870, 690, 240), true);
    page->place(autoMuteBox, QRect(225, 4365, 3570, 285), true);
    page->place(muteSecondsBox, QRect(3825, 4365, 510, 330));
    page->place(muteSecondsSpinner, QRect(4320, 4365, 330, 330));
    page->place(muteSecondsLabel, QRect(4725, 4410, 735, 240), true);
    // The drive row places its own controls on the page at the top of its row.
    driveRow_->placeOn(*page, kDriveRow);
    page->place(autostartRow_->check(), QRect(225, kAutostartRow, 3525, 285), true);
    page->place(reconnectOption_->check(), QRect(225, kReconnectRow, 3120, 285), true);

    // The scale is taken only after every control is placed, and the dialog, the tab and the
    // buttons use the same factor as the page so the whole design grows evenly; at 1.2 the
    // 6240-twip width becomes 7488 twips before conversion to pixels.
    scale_ = page->fittingScale();
    page->setScale(scale_);
    setFixedSize(TwipsToPixels(QRect(QPoint(0, 0), kClientSize), *this, scale_).size());
    optionTabs->setGeometry(TwipsToPixels(kTabRect, *this, scale_));
    okButton->setGeometry(TwipsToPixels(kOkRect, *this, scale_));
    cancelButton->setGeometry(TwipsToPixels(kCancelRect, *this, scale_));
}

void SettingsDialog::SetTabOrder() {
    // Tab moves through this list in order, from OK to the reconnect box, each neighbour chained
    // to the next below; a control added to the page gets a place in the order only by being
    // inserted here.
    const QList<QWidget*> order = {okButton,
                                   cancelButton,
                                   optionTabs,
                                   keepAspectBox,
                                   hideMuteBox,
                                   hideTitleBarBox,
                                   onTopBox,
                                   autoConnectBox,
                                   autoMinimizeBox,
                                   muteSecondsSpinner,
                                   hideSecondsSpinner,
                                   autoMuteBox,
                                   muteSecondsBox,
                                   autoHideBox,
                                   hideSecondsBox,
                                   driveRow_->recordCheck(),
                                   driveRow_->limitBox(),
                                   autostartRow_->check(),
                                   reconnectOption_->check()};
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

void SettingsDialog::restoreSettings() {
    // setTimeText marks the change as the program's, so the box's editing rule does not revert the
    // stored text, and the spinners follow through timeTextChanged.
    SettingsForm f = LoadSettingsForm(store_);
    autoHideBox->setState(f.autoHide);
    hideSecondsBox->setTimeText(Q(f.autoHideTime));
    autoMuteBox->setState(f.autoMute);
    muteSecondsBox->setTimeText(Q(f.autoMuteTime));
    onTopBox->setState(f.onTop);
    autoConnectBox->setState(f.autoConnect);
    autoMinimizeBox->setState(f.autoMinimize);
    hideTitleBarBox->setState(f.hideTitlebar);
    hideMuteBox->setState(f.hideMute);
    keepAspectBox->setState(f.keepAspectRatio);
    driveRow_->load(store_);
    // The autostart row reads its state from outside the store, so it takes no store.
    autostartRow_->load();
    reconnectOption_->load(store_);
}

void SettingsDialog::onOkClicked() {
    // The one option kept outside the store goes first: when it cannot be
    // written the dialog stays, with nothing stored, for the user to decide.
    if (!autostartRow_->save(this)) {
        return;
    }
    // Each control's state and text go into a fresh form written by SaveSettingsForm in one call;
    // the drive and reconnect rows then write their own keys.
    SettingsForm f;
    f.autoHide = autoHideBox->state();
    f.autoHideTime = hideSecondsBox->text().toStdString();
    f.autoMute = autoMuteBox->state();
    f.autoMuteTime = muteSecondsBox->text().toStdString();
    f.onTop = onTopBox->state();
    f.autoConnect = autoConnectBox->state();
    f.autoMinimize = autoMinimizeBox->state();
    f.hideTitlebar = hideTitleBarBox->state();
    f.hideMute = hideMuteBox->state();
    f.keepAspectRatio = keepAspectBox->state();
    SaveSettingsForm(store_, f);
    driveRow_->save(store_);
    reconnectOption_->save(store_);
    // Any state other than kChecked takes the main window out of the topmost band.
    if (f.onTop == kChecked) {
        mainWindow_.SetTopMost();
    } else {
        mainWindow_.SetNotTopMost();
    }
    // Closes with QDialog::Accepted, the result RunSettingsDialog reports as true.
    accept();
}

void SettingsDialog::onCancelClicked() {
    // Nothing is written; the close box ends the dialog the same way through QDialog.
    reject();
}

void SettingsDialog::keyPressEvent(QKeyEvent* event) {
    // Swallowing these keys keeps QDialog from rejecting on Escape or activating a default button
    // on Enter; every other key takes QDialog's usual path.
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void SettingsDialog::onHideSecondsEdited(const QString& text) {
    // setSpinValue negates the value for the underlying scroll bar, which runs over -99..0.
    hideSecondsSpinner->setSpinValue(SpinnerValueFor(text.toStdString()));
}

void SettingsDialog::onMuteSecondsEdited(const QString& text) {
    muteSecondsSpinner->setSpinValue(SpinnerValueFor(text.toStdString()));
}

void SettingsDialog::onHideSecondsSpun(int value) {
    // An empty result leaves the box's text unchanged.
    if (auto text = TextAfterSpinnerMove(hideSecondsBox->text().toStdString(), value)) {
        hideSecondsBox->setTimeText(Q(*text));
    }
}

void SettingsDialog::onMuteSecondsSpun(int value) {
    if (auto text = TextAfterSpinnerMove(muteSecondsBox->text().toStdString(), value)) {
        muteSecondsBox->setTimeText(Q(*text));
    }
}

bool RunSettingsDialog(QWidget* parent, SettingsStore& store, TopMostOps& mainWindow) {
    // exec() blocks until OK, Cancel or the close box ends the dialog, and only OK yields true;
    // the dialog is destroyed before the callable returns.
    return ModalGuard(mainWindow, store, [&] {
        SettingsDialog dialog(store, mainWindow, parent);
        return dialog.exec() == QDialog::Accepted;
    });
}

}  // namespace veltra::settings_dialog
