// The draw shared by the advice animations and the re-calculate run.
#pragma once

#include "advisor/seeded_draw.h"

namespace advisor {

// This thread's draw, reseeded from the current calendar second.
SeededDraw& clock_seeded_draw();

}
