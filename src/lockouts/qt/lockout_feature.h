#pragma once
// Lockouts as the main window offers them: "Lockouts..." in the Options
// menus, the file they are kept in, and the LockoutLive the receive path
// asks at an alert's start.
//
// The file is opened when lockouts are first needed: when a fix source is
// attached (lockouts can act only with positions) or when the dialog is
// opened. A file that cannot be used is told once, with the offer of a new
// one beside it ("LockoutFile" then names it); declined, the program goes
// on without lockouts and every alert sounds.

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "lockouts/lockout_db.h"
#include "lockouts/lockout_live.h"
#include "platform/prompt.h"
#include "platform/settings_store.h"
#include "platform/window.h"

class QMenu;
class QWidget;

namespace veltra::lockouts {

class LockoutFeature : public QObject {
    Q_OBJECT
public:
    // Adds "Lockouts..." after the existing items of `optionsMenu` and
    // `popupOptionsMenu`, and "Lock Out Current Alert" at the end of
    // `popupMenu` (the tray's menu), shown only during an alert with a fix.
    LockoutFeature(QWidget& window, SettingsStore& store, Prompt& prompt, QMenu* optionsMenu,
                   QMenu* popupOptionsMenu, QMenu* popupMenu = nullptr);
    ~LockoutFeature() override;

    // The window kept on top, which leaves the top band while the dialog
    // or one of its file boxes is up, so that they are never hidden
    // behind it.
    void setTopMost(TopMostOps* topMost) { topMost_ = topMost; }
    // Where positions come from; opens the file. nullptr detaches the
    // source (nothing mutes or learns then) and opens nothing.
    void setFixSource(const CurrentFix* fix);
    // Opens the file if that has not been tried yet; true when lockouts work.
    bool ensureOpen();
    void showDialog();
    // "Lock Out Current Alert": the user's own lockout for every lit band
    // (laser aside) where the car is now.
    void lockOutCurrentAlert();
    // The alert list's "Lock Out This Place": the user's own lockout for
    // each of `bands` (laser aside) at a recorded place. What it made, for a
    // line of the list ("K locked out at 48.137000, 11.575000."); empty when
    // nothing could be made (told).
    QString lockOutPlace(const LitBands& bands, const Place& place, std::optional<double> heading,
                         double fixTime);

    LockoutLive& live() { return *live_; }
    LockoutEngine& engine() { return *engine_; }
    QString path() const { return path_; }

private:
    class ForwardFix : public CurrentFix {
    public:
        std::optional<Observation> Now() const override {
            return source ? source->Now() : std::nullopt;
        }
        const CurrentFix* source = nullptr;
    };
    void tell(const QString& text);
    template <class Show>
    auto guarded(Show&& show);

    QWidget& window_;
    SettingsStore& store_;
    Prompt& prompt_;
    TopMostOps* topMost_ = nullptr;
    ForwardFix fix_;
    std::unique_ptr<LockoutDb> db_;
    std::unique_ptr<LockoutEngine> engine_;
    std::unique_ptr<LockoutLive> live_;
    QString path_;
    bool tried_ = false;
};

}  // namespace veltra::lockouts
