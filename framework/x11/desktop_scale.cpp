/*
 * Scans the resource text line by line, so that a later valid Xft.dpi line replaces an earlier
 * one, and a malformed line leaves the scale as it was, 1 to begin with.
 */
#include "framework/x11/desktop_scale.h"

#include "framework/rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace fw::x11 {

namespace {

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

}

double scale_from_resources(std::string_view resources)
{
    double scale = 1.0;
    while (!resources.empty()) {
        std::size_t end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        resources = end == std::string_view::npos ? std::string_view {} : resources.substr(end + 1);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != "Xft.dpi")
            continue;
        // Copied because strtod needs a terminating null, which a view does not have.
        std::string value(trimmed(line.substr(colon + 1)));
        char* rest = nullptr;
        double dpi = std::strtod(value.c_str(), &rest);
        if (value.empty() || *rest != '\0' || !std::isfinite(dpi) || dpi <= 0)
            continue; // not a number: as if unset
        // 120 dpi gives 5 quarters, so 1.25; 72 dpi gives 0.75, raised to 1. The cap at 10000
        // keeps the value small enough for an int.
        scale = std::clamp(round_to_int(std::min(dpi, 10000.0) / 96.0 * 4.0) / 4.0, 1.0, 4.0);
    }
    return scale;
}

}
