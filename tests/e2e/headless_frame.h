// The board rendered headless, as the window on the screen must show it,
// and how far a screenshot is from it.
#pragma once

#include "tests/harness.h"
#include "x_session.h"

#include <vector>

namespace e2e {

// The client area as the headless board shows it, at its scale.
std::vector<Rgb> headless_frame(testing_support::BoardHarness& h);

// How many pixels differ; -1 where the sizes do.
int differing(std::vector<Rgb> const& a, std::vector<Rgb> const& b);

}
