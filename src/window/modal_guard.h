#pragma once
// The rule around every modal box shown over the main window: leave the
// topmost band first, so the box is never hidden behind a topmost window,
// and afterwards re-enter it when the stored "OnTop" says so (the stored
// option decides, not the state the window had before), once the last box
// open is closed.

#include <utility>

#include "platform/settings_store.h"
#include "platform/window.h"
#include "settings/settings.h"

namespace veltra {

namespace modal_guard_detail {
// Boxes open over one another (a confirmation over a dialog): only the
// outermost re-enters the band, so the window never climbs back above a
// dialog that is still up. The program's boxes all run on one thread.
inline int& Depth() {
    static int depth = 0;
    return depth;
}
}  // namespace modal_guard_detail

template <class Show>
decltype(auto) ModalGuard(TopMostOps& window, const SettingsStore& store, Show&& show) {
    struct Restore {
        TopMostOps& window;
        const SettingsStore& store;
        ~Restore() {
            if (--modal_guard_detail::Depth() == 0 &&
                settings::ReadBool(store, "OnTop", settings::Use::ModalGuard)) {
                window.SetTopMost();
            }
        }
    };
    window.SetNotTopMost();
    ++modal_guard_detail::Depth();
    Restore restore{window, store};
    return std::forward<Show>(show)();
}

}  // namespace veltra
