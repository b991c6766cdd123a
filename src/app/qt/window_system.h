#pragma once
// What the window system lets the program know and do with its own window.
// X11 gives all of it. Wayland gives a client no global position, no "keep
// above" and no minimised state: the compositor keeps those to itself.

namespace veltra {

struct WindowSystem {
    bool reportsPosition = true;   // where the window is, and a move() that holds
    bool keepsAbove = true;        // a window kept above all others on request
    bool reportsMinimised = true;  // a minimised window is told so, and can be restored

    // The window system the application runs on.
    static WindowSystem Current();
};

}  // namespace veltra
