// The device scale that the desktop asks of windows on X: its Xft.dpi
// resource (GNOME, KDE and xrdb set it in the root window's
// RESOURCE_MANAGER) over 96, rounded to a quarter. Pure text handling, so
// that it is tested without a display.
#pragma once

#include <string_view>

namespace fw::x11 {

// The scale from the resources' text, one "name:\tvalue" a line: 1 where
// Xft.dpi is not set or is not a number; a scale below 1 is taken as 1 (the
// board is never drawn smaller than at 96 ppi), and one above 4 as 4.
double scale_from_resources(std::string_view resources);

}
