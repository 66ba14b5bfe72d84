// Vector drawing for the picture generator: cairo paths and FreeType outlines
// rendered into coverage masks. Fonts are read from fixed Debian font paths.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "image.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace picture_gen {

// One typeface, loaded from the first of its candidate files that exists.
class Font {
public:
    explicit Font(std::vector<std::string> const& candidate_paths);
    ~Font();
    Font(Font const&) = delete;
    Font& operator=(Font const&) = delete;
    cairo_font_face_t* face() const { return m_face; }
    std::string const& path() const { return m_path; }

private:
    cairo_font_face_t* m_face = nullptr;
    std::string m_path;
};

struct Fonts {
    Font digits;    // heavy narrow sans: tile figures and bet labels
    Font bold_sans; // banner line of text
    Font logotype;  // product name
    Fonts();
};

// Renders whatever `draw` paints (in any colour, any opacity) as coverage.
// The versions of cairo, pixman and FreeType that draw the pictures, as
// "cairo 1.16.0, pixman 0.42.2, freetype 2.12.1": their rasterisers decide
// the smoothed edges down to the last level.
std::string library_versions();

Mask render(int width, int height, std::function<void(cairo_t*)> const& draw);

// Where a line of text lands: device = offset + scale * outline, where the
// outline is the text's unhinted outline at a size of 100 units.
struct TextPlacement {
    double scale_x = 1.0, scale_y = 1.0;
    double offset_x = 0.0, offset_y = 0.0;
    Mask::Box ink; // the whole pixels the ink was fitted to
};

struct TextFit {
    int left = 0, top = 0, right = 0, bottom = 0; // target ink box, inclusive pixels
    double squeeze = 1.0;                         // horizontal scale against the natural proportions
    int min_width = 0;                            // ink width bounds in pixels; 0 means the box
    int max_width = 0;
    double tracking = 0.0; // extra space between letters, in ems
    double embolden = 0.0; // outline stroke in pixels that thickens the strokes
    // Pixels of the picture to each pixel of the fit above, which is given
    // at 96 ppi: the text is fitted there and its ink box multiplied out, so
    // that at every density it covers the same area.
    int density = 1;
};

// The same fit for a picture drawn at `density` pixels to each 96-ppi pixel.
TextFit at_density(TextFit fit, int density);

// Scales the text so that its ink, thickened by the embolden stroke, fills
// rows top..bottom exactly and its width, after the squeeze and clamped to
// the bounds, is centred on the box with whole-pixel edges.
TextPlacement fit_text(Font const& font, std::string const& text, TextFit const& fit);

// Appends the text's outline to the current path of `cr`.
void text_path(cairo_t* cr, Font const& font, std::string const& text, TextPlacement const& at, double tracking = 0.0);

// Filled ink of a fitted line of text, cut to its fitted box: the
// rasteriser's rounding may leave a trace of coverage on a neighbour.
Mask text_mask(int width, int height, Font const& font, std::string const& text, TextFit const& fit);

// Coverage of an axis-aligned ellipse, by 4x4 supersampling of pixel areas.
Mask ellipse_mask(int width, int height, double cx, double cy, double rx, double ry);

}
