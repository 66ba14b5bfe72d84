// The colours of the framework's push-button look, shared by the buttons on
// a form and the error box's OK.
#pragma once

#include "framework/framebuffer.h"

namespace fw::button_look {

constexpr Rgb black { 0, 0, 0 };
constexpr Rgb white { 255, 255, 255 };
constexpr Rgb shadow { 128, 128, 128 };
constexpr Rgb face { 192, 192, 192 };

}
