// For a build that carries the window font at 96 ppi only: text at a higher
// density is drawn from the 96-ppi faces, enlarged.
#include "framework/font_data.h"

namespace fw::font_data {

FaceData const* const regular_2x = nullptr;
FaceData const* const bold_2x = nullptr;

}
