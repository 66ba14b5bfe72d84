// Creating a top-level window with everything a window manager reads before
// mapping it, so that none of it has to be guessed or changed afterwards.
#pragma once

#include "framework/picture.h"
#include "framework/x11/connection.h"

#include <string>

namespace fw::x11 {

struct TopLevelSettings {
    std::string title; // UTF-8
    int left = 0;      // where the outer frame's top-left corner goes
    int top = 0;
    int width = 0; // the client area
    int height = 0;
    bool fixed_size = false;
    bool close_box_only = false; // a close box and the window menu, nothing else
    bool stay_on_top = false;
    bool dialog = false; // a dialog, modal for `transient_for`
    Window transient_for = 0;
    TPicture const* icon = nullptr;
    bool icon_2x = false; // the icon's 2x bitmap too, for a desktop above 96 ppi
};

// Creates the window, unmapped, with `event_mask` selected. The window has no
// background: every pixel comes from the program, so nothing flickers.
Window create_top_level(Connection const& connection, TopLevelSettings const& settings, long event_mask);

// Gives the window the client size of `settings`, with size hints to match;
// the window manager keeps its frame's top-left corner where it is (north-
// west gravity). The icon is set anew when `icon_changed`.
void resize_top_level(Connection const& connection, Window window, TopLevelSettings const& settings, bool icon_changed);

}
