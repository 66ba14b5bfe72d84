// Cairo and FreeType behind the generator's masks. Outlines are unhinted so a
// text scales linearly and lands on exactly the pixels that were asked for.
#include "raster.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include <pixman.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace picture_gen {

namespace {

// Measuring and drawing both set text at this size, so a scale computed from the measured extents
// holds when the outline is drawn.
constexpr double reference_size = 100.0;

FT_Library library()
{
    // Initialised on first use and shared by every face. If the initialiser throws, the next call
    // tries again. The library is never released, so faces that cairo still holds keep a live
    // library behind them.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            throw std::runtime_error("FreeType did not initialise");
        return l;
    }();
    return lib;
}

void set_unhinted(cairo_t* cr)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // Hinted metrics would round the letter advances to whole pixels, and extents measured at the
    // reference size would no longer scale to the drawn size.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    // cairo_set_font_options copies the options, so they can be freed at once.
    cairo_font_options_destroy(options);
}

struct Extents {
    double x1, y1, x2, y2;
};

Extents reference_extents(Font const& font, std::string const& text, double tracking)
{
    // Path extents come from the geometry alone, so a 1x1 surface is enough to measure any text.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    // The default placement has scale 1 and offset 0, so the extents come out in outline units,
    // with y growing downwards and the baseline at 0.
    text_path(cr, font, text, TextPlacement {}, tracking);
    Extents e {};
    cairo_path_extents(cr, &e.x1, &e.y1, &e.x2, &e.y2);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // Text without an outline, such as a lone space, has zero extents, and fit_text divides by
    // their width and height. The check follows the clean-up so that throwing leaks nothing.
    if (e.x2 <= e.x1 || e.y2 <= e.y1)
        throw std::runtime_error("text has no ink: " + text);
    return e;
}

}

Font::Font(std::vector<std::string> const& candidate_paths)
{
    for (std::string const& candidate : candidate_paths) {
        if (std::filesystem::exists(candidate)) {
            m_path = candidate;
            break;
        }
    }
    // An empty path means that no candidate exists. The message names the first one, so the list
    // must hold at least one entry.
    if (m_path.empty())
        throw std::runtime_error("font not installed: " + candidate_paths.front());
    FT_Face ft_face = nullptr;
    if (FT_New_Face(library(), m_path.c_str(), 0, &ft_face) != 0)
        throw std::runtime_error("font not readable: " + m_path);
    m_face = cairo_ft_font_face_create_for_ft_face(ft_face, 0);
    // cairo may keep the face in its caches after we let go of it, so the
    // FreeType face is released by cairo's own last reference.
    static cairo_user_data_key_t const key {};
    // cairo tells user data apart by the address of the key, which is why the key is static.
    cairo_font_face_set_user_data(m_face, &key, ft_face, [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
}

Font::~Font() { cairo_font_face_destroy(m_face); }

Fonts::Fonts()
    : digits({ "/usr/share/fonts/opentype/urw-base35/NimbusSansNarrow-Bold.otf" })
    ,
    // Debian 12 keeps Liberation 2 in liberation2/, Debian 13 in liberation/.
    bold_sans({ "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf" })
    , logotype({ "/usr/share/fonts/opentype/urw-base35/URWBookman-Demi.otf" })
{
}

std::string library_versions()
{
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(library(), &major, &minor, &patch);
    return std::string("cairo ") + cairo_version_string() + ", pixman " + pixman_version_string() + ", freetype "
        + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

Mask render(int width, int height, std::function<void(cairo_t*)> const& draw)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    set_unhinted(cr);
    draw(cr);
    cairo_destroy(cr);
    // Drawing may still be pending in cairo; the flush completes it before the pixel memory is
    // read directly.
    cairo_surface_flush(surface);
    Mask mask(width, height);
    unsigned char const* data = cairo_image_surface_get_data(surface);
    int const stride = cairo_image_surface_get_stride(surface);
    // Rows are stepped by the stride, which cairo pads: an A8 row of 33 pixels takes 36 bytes. The
    // memory belongs to the surface, so it is copied before the surface is destroyed.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask.ref(x, y) = data[y * stride + x] / 255.0;
    cairo_surface_destroy(surface);
    return mask;
}

void text_path(cairo_t* cr, Font const& font, std::string const& text, TextPlacement const& at, double tracking)
{
    // Restoring brings back the transform and font but keeps the path, whose points are already
    // transformed. A later stroke therefore uses the caller's line width, not one stretched by
    // scale_x and scale_y.
    cairo_save(cr);
    set_unhinted(cr);
    cairo_translate(cr, at.offset_x, at.offset_y);
    cairo_scale(cr, at.scale_x, at.scale_y);
    cairo_set_font_face(cr, font.face());
    cairo_set_font_size(cr, reference_size);
    double pen_x = 0.0;
    for (char c : text) {
        // Letters are added one by one so that tracking can go between them. Each char is passed
        // as a whole UTF-8 string, so the text must be plain ASCII.
        char const one[2] = { c, '\0' };
        cairo_move_to(cr, pen_x, 0.0);
        cairo_text_path(cr, one);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, one, &extents);
        // Tracking is in ems and one em is the reference size, so a tracking of 0.05 adds 5 units
        // after each letter.
        pen_x += extents.x_advance + tracking * reference_size;
    }
    cairo_restore(cr);
}

TextFit at_density(TextFit fit, int density)
{
    fit.density = density;
    return fit;
}

TextPlacement fit_text(Font const& font, std::string const& text, TextFit const& fit)
{
    Extents const e = reference_extents(font, text, fit.tracking);
    if (fit.density != 1) {
        // Fitted at 96 ppi, then the ink box and the stroke multiplied out.
        double const d = fit.density;
        // The recursive call has density 1 and takes the branch below, so it ends after one level.
        // Only its ink box is used; the scales are worked out afresh for the larger box.
        Mask::Box const base = fit_text(font, text, at_density(fit, 1)).ink;
        double const grow = fit.embolden * d;
        TextPlacement at;
        // Edges are inclusive, so the far one is multiplied as an exclusive edge and stepped back:
        // 11..20 at density 2 becomes 22..41, 20 pixels for the former 10.
        at.ink = { base.left * fit.density, base.top * fit.density, (base.right + 1) * fit.density - 1,
            (base.bottom + 1) * fit.density - 1 };
        at.scale_y = (at.ink.height() - grow) / (e.y2 - e.y1);
        at.scale_x = (at.ink.width() - grow) / (e.x2 - e.x1);
        at.offset_x = at.ink.left + grow / 2 - e.x1 * at.scale_x;
        at.offset_y = at.ink.top + grow / 2 - e.y1 * at.scale_y;
        return at;
    }
    int const box_width = fit.right - fit.left + 1;
    int const box_height = fit.bottom - fit.top + 1;
    double const grow = fit.embolden; // the stroke adds half of it on each side
    // The stroke takes its share of the box first: rows 11..20 with embolden 0.4 leave 9.6 pixels
    // for the outline.
    double const scale_y = (box_height - grow) / (e.y2 - e.y1);
    int const min_width = fit.min_width > 0 ? fit.min_width : 1;
    int const max_width = fit.max_width > 0 ? std::min(fit.max_width, box_width) : box_width;
    double const natural = (e.x2 - e.x1) * scale_y * fit.squeeze;
    // The bounds win over the natural width: with min_width 10 in a box 10 wide, the ink is always
    // 10. min_width must not exceed max_width, as std::clamp requires.
    int const ink_width = std::clamp(static_cast<int>(std::lround(natural)), min_width, max_width);
    // An odd remainder goes to the right: ink 7 wide in a box of 10 leaves 1 column before it and
    // 2 after.
    int const left = fit.left + (box_width - ink_width) / 2;
    TextPlacement at;
    at.scale_y = scale_y;
    at.scale_x = (ink_width - grow) / (e.x2 - e.x1);
    // Puts the outline's left edge half a stroke inside the ink box. e.x1 is taken off because the
    // first letter's ink seldom starts exactly at the pen.
    at.offset_x = left + grow / 2 - e.x1 * at.scale_x;
    at.offset_y = fit.top + grow / 2 - e.y1 * at.scale_y;
    at.ink = { left, fit.top, left + ink_width - 1, fit.bottom };
    return at;
}

Mask text_mask(int width, int height, Font const& font, std::string const& text, TextFit const& fit)
{
    TextPlacement const at = fit_text(font, text, fit);
    Mask ink = render(width, height, [&](cairo_t* cr) {
        text_path(cr, font, text, at, fit.tracking);
        if (fit.embolden > 0.0) {
            // embolden is given in 96-ppi pixels, so it grows with the density, matching the
            // allowance made in fit_text.
            cairo_set_line_width(cr, fit.embolden * fit.density);
            // Mitred joins would stick out further than half the stroke at sharp corners, beyond
            // what the fit allows for.
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            // A plain fill would clear the path and leave nothing to stroke.
            cairo_fill_preserve(cr);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
    });
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x < at.ink.left || x > at.ink.right || y < at.ink.top || y > at.ink.bottom)
                ink.ref(x, y) = 0.0;
    return ink;
}

Mask ellipse_mask(int width, int height, double cx, double cy, double rx, double ry)
{
    constexpr int subsamples = 4;
    Mask mask(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int inside = 0;
            for (int sy = 0; sy < subsamples; ++sy)
                for (int sx = 0; sx < subsamples; ++sx) {
                    // Samples sit at the centres of a 4x4 grid, at 0.125, 0.375, 0.625 and 0.875
                    // of the pixel. Dividing by the radii, which must not be 0, turns the ellipse
                    // into a unit circle.
                    double const dx = (x + (sx + 0.5) / subsamples - cx) / rx;
                    double const dy = (y + (sy + 0.5) / subsamples - cy) / ry;
                    if (dx * dx + dy * dy <= 1.0)
                        ++inside;
                }
            // Coverage comes in sixteenths: 12 samples inside give 0.75.
            mask.ref(x, y) = inside / double(subsamples * subsamples);
        }
    return mask;
}

}
