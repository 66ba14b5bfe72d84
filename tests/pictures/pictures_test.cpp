// The board's pictures as committed in assets/: their sizes, the places and
// colours the board relies on, and that the generator still makes them.
// The expected places and colours are written out by hand from how the board
// must look, not taken from the generator; nothing here draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "board/bmp.h"
#include "tests/model/reference_board.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(Rgb, Rgb) = default;
};

void PrintTo(Rgb c, std::ostream* os) { *os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

constexpr Rgb black_rgb { 0, 0, 0 };
constexpr Rgb ground_rgb { 127, 127, 127 };

Rgb grey(int level) { return { level, level, level }; }
bool is_neutral(Rgb c) { return c.r == c.g && c.g == c.b; }

int distance_sq(Rgb a, Rgb b)
{
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

std::vector<std::uint8_t> read_bytes(fs::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

// A decoded picture with pixel access by column and row.
struct Pic {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    Rgb at(int x, int y) const
    {
        std::uint32_t const p = pixels[static_cast<std::size_t>(y) * width + x];
        return { static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF) };
    }
};

// `name` in assets/, or in assets/2x/ as "2x/name": the set drawn for twice
// 96 pixels per inch.
Pic load(std::string const& name)
{
    auto const bytes = read_bytes(fs::path(PICTURES_ASSETS_DIR) / name);
    auto decoded = board::decode_bmp(bytes);
    if (auto* error = std::get_if<std::string>(&decoded)) {
        ADD_FAILURE() << name << ": " << *error;
        return {};
    }
    auto& picture = std::get<fw::TPicture>(decoded);
    return { picture.Width, picture.Height, std::move(picture.Storage) };
}

std::string tile_name(int number) { return "tile_lit_" + std::to_string(number) + ".bmp"; }

std::uint32_t u32_at(std::vector<std::uint8_t> const& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

struct Size {
    std::string name;
    int width, height;
};

std::vector<Size> every_picture()
{
    std::vector<Size> all { { "banner.bmp", 456, 80 }, { "footer.bmp", 500, 40 }, { "tile_crossed.bmp", 33, 25 },
        { "icon.bmp", 32, 32 } };
    for (int n = 0; n <= 36; ++n)
        all.push_back({ tile_name(n), 33, 25 });
    for (char const* bet : { "1_18", "even", "red", "black", "odd", "19_36" })
        all.push_back({ std::string("badge_") + bet + ".bmp", 42, 21 });
    return all;
}

// The same set drawn at twice the density: twice as wide and as high, under
// the same names in assets/2x/.
std::vector<Size> every_picture_2x()
{
    std::vector<Size> all;
    for (Size const& s : every_picture())
        all.push_back({ "2x/" + s.name, 2 * s.width, 2 * s.height });
    return all;
}

TEST(PictureFiles, EachIsAnUncompressedBottomUp24BitBitmapOfItsSize)
{
    auto all = every_picture();
    ASSERT_EQ(all.size(), 47u); // 46 board pictures and the icon
    for (Size const& s : every_picture_2x())
        all.push_back(s);
    for (Size const& expected : all) {
        SCOPED_TRACE(expected.name);
        auto const bytes = read_bytes(fs::path(PICTURES_ASSETS_DIR) / expected.name);
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(u32_at(bytes, 14), 40u) << "BITMAPINFOHEADER";
        EXPECT_EQ(static_cast<int>(u32_at(bytes, 18)), expected.width);
        EXPECT_EQ(static_cast<int>(u32_at(bytes, 22)), expected.height) << "positive: bottom-up";
        EXPECT_EQ(bytes[28] | bytes[29] << 8, 24) << "bits per pixel";
        EXPECT_EQ(u32_at(bytes, 30), 0u) << "uncompressed";
        std::size_t const row = (static_cast<std::size_t>(expected.width) * 3 + 3) & ~std::size_t { 3 };
        EXPECT_EQ(bytes.size(), 54 + row * expected.height);
        Pic const pic = load(expected.name);
        EXPECT_EQ(pic.width, expected.width);
        EXPECT_EQ(pic.height, expected.height);
    }
}

// ---- tiles -----------------------------------------------------------------

// The red set from the reference model, which shares no code with the generator.
bool is_red_number(int n) { return model::is_red(n); }

TEST(Tiles, CornersShowTheGroundGreyOnLitAndCrossedTilesAlike)
{
    std::vector<std::string> names { "tile_crossed.bmp" };
    for (int n = 0; n <= 36; ++n)
        names.push_back(tile_name(n));
    std::array<std::array<int, 2>, 12> const corner_pixels { {
        { 0, 0 },
        { 1, 0 },
        { 0, 1 },
        { 32, 0 },
        { 31, 0 },
        { 32, 1 },
        { 0, 24 },
        { 1, 24 },
        { 0, 23 },
        { 32, 24 },
        { 31, 24 },
        { 32, 23 },
    } };
    for (std::string const& name : names) {
        SCOPED_TRACE(name);
        Pic const tile = load(name);
        for (auto const& [x, y] : corner_pixels)
            EXPECT_EQ(tile.at(x, y), ground_rgb) << x << "," << y;
    }
}

// The columns and rows that the figures' ink covers: every pixel of the
// search box that differs from the chip's colour.
struct Ink {
    int left = 99, right = -1, top = 99, bottom = -1;
    int nearest_to_digits = 1 << 30; // squared distance of the most solid pixel
};

Ink figure_ink(Pic const& tile, Rgb chip, Rgb digits, int left, int right, int top, int bottom)
{
    Ink ink;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            Rgb const c = tile.at(x, y);
            if (c == chip)
                continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.nearest_to_digits = std::min(ink.nearest_to_digits, distance_sq(c, digits));
        }
    return ink;
}

TEST(LitTiles, EachKindHasItsChipAndFigures)
{
    struct Kind {
        std::string name;
        bool (*applies)(int);
        Rgb chip;
        Rgb digits;
        std::array<int, 2> face_probe; // clear of the figures and the edge
        int digit_top;                 // figures stand on rows top..top+9
        // The part of the face where only the figures differ from the chip.
        int search_left, search_right, search_top, search_bottom;
    };
    std::vector<Kind> const kinds {
        { "red number, flat orange", [](int n) { return n != 0 && is_red_number(n); }, { 255, 144, 0 }, { 1, 1, 1 },
            { 6, 12 }, 8, 8, 24, 5, 19 },
        { "black number, raised black", [](int n) { return n != 0 && !is_red_number(n); }, { 0, 0, 0 }, { 255, 246, 0 },
            { 5, 10 }, 6, 9, 23, 3, 17 },
        { "zero, flat green", [](int n) { return n == 0; }, { 96, 255, 0 }, { 10, 93, 1 }, { 6, 12 }, 8, 8, 24, 5, 19 },
    };
    for (Kind const& kind : kinds)
        for (int n = 0; n <= 36; ++n) {
            if (!kind.applies(n))
                continue;
            SCOPED_TRACE(kind.name + ", number " + std::to_string(n));
            Pic const tile = load(tile_name(n));
            EXPECT_EQ(tile.at(kind.face_probe[0], kind.face_probe[1]), kind.chip);
            Ink const ink = figure_ink(
                tile, kind.chip, kind.digits, kind.search_left, kind.search_right, kind.search_top, kind.search_bottom);
            EXPECT_EQ(ink.top, kind.digit_top);
            EXPECT_EQ(ink.bottom, kind.digit_top + 9);
            // Smoothed at their edges, the strokes are solid in the middle.
            EXPECT_LE(ink.nearest_to_digits, distance_sq(kind.chip, kind.digits) / 25)
                << "figures are drawn in their colour";
            int const width = ink.right - ink.left + 1;
            if (n < 10) {
                EXPECT_GE(width, 3);
                EXPECT_LE(width, 6);
            } else {
                EXPECT_GE(width, 10);
                EXPECT_LE(width, 13);
            }
            EXPECT_LE(std::abs(ink.left + ink.right - 32), 2) << "centred across the tile";
        }
}

TEST(LitTiles, FlatChipsTouchAllFourEdges)
{
    for (int n = 0; n <= 36; ++n) {
        if (n != 0 && !is_red_number(n))
            continue;
        SCOPED_TRACE(n);
        Pic const tile = load(tile_name(n));
        for (auto const& [x, y] :
            std::array<std::array<int, 2>, 4> { { { 16, 0 }, { 16, 24 }, { 0, 12 }, { 32, 12 } } })
            EXPECT_NE(tile.at(x, y), ground_rgb) << x << "," << y;
    }
}

TEST(LitTiles, RaisedChipFaceSpansItsColumnsAndRowsWithAShadowBelow)
{
    for (int n = 1; n <= 36; ++n) {
        if (is_red_number(n))
            continue;
        SCOPED_TRACE(n);
        Pic const tile = load(tile_name(n));
        // Face edges: columns 1 and 31 on the middle row, rows 0 and 20 in
        // the middle column; the picture's outer columns stay ground there.
        EXPECT_LT(tile.at(1, 10).r, 64);
        EXPECT_LT(tile.at(31, 10).r, 64);
        EXPECT_LT(tile.at(16, 0).r, 127);
        EXPECT_EQ(tile.at(16, 20), black_rgb);
        // The shadow fades from near black under the face into the ground.
        int previous = -1;
        for (int y = 21; y <= 24; ++y) {
            Rgb const c = tile.at(16, y);
            EXPECT_TRUE(is_neutral(c)) << "row " << y;
            EXPECT_GT(c.r, previous) << "row " << y;
            EXPECT_LT(c.r, 127) << "row " << y;
            previous = c.r;
        }
        EXPECT_LT(tile.at(16, 21).r, 32);
        EXPECT_GT(tile.at(16, 24).r, 64);
    }
}

TEST(LitTiles, AllThirtySevenDiffer)
{
    std::set<std::vector<std::uint32_t>> distinct;
    for (int n = 0; n <= 36; ++n)
        distinct.insert(load(tile_name(n)).pixels);
    distinct.insert(load("tile_crossed.bmp").pixels);
    EXPECT_EQ(distinct.size(), 38u);
}

TEST(CrossedTile, SilverEllipseWithGreyRimAndNearWhiteCross)
{
    Pic const tile = load("tile_crossed.bmp");
    Rgb const silver = grey(192);
    Rgb const cross { 240, 240, 238 };
    EXPECT_EQ(tile.at(6, 12), silver);
    EXPECT_EQ(tile.at(26, 12), silver);
    EXPECT_EQ(tile.at(16, 4), silver);
    // The rim, on the middle row and column.
    for (auto const& [x, y] : std::array<std::array<int, 2>, 4> { { { 1, 12 }, { 31, 12 }, { 16, 1 }, { 16, 23 } } }) {
        Rgb const c = tile.at(x, y);
        EXPECT_TRUE(is_neutral(c)) << x << "," << y;
        EXPECT_NEAR(c.r, 100, 20) << x << "," << y;
    }
    // Well inside the rim everything but the cross is silver, and the
    // cross fills columns 13..20 and rows 8..17.
    int left = 99, right = -1, top = 99, bottom = -1;
    bool solid = false;
    for (int y = 5; y <= 19; ++y)
        for (int x = 8; x <= 25; ++x) {
            Rgb const c = tile.at(x, y);
            if (c == silver)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            solid = solid || c == cross;
        }
    EXPECT_EQ(left, 13);
    EXPECT_EQ(right, 20);
    EXPECT_EQ(top, 8);
    EXPECT_EQ(bottom, 17);
    EXPECT_TRUE(solid) << "the cross is near-white where its strokes are solid";
}

// ---- badges ----------------------------------------------------------------

struct Badge {
    std::string file;
    Rgb letters;
    std::vector<Rgb> glow; // colours of the glow, brightest first
    int footer_left;       // where it lies over the footer strip, rows 10..30
    int well_left, well_right;
    int label_left, label_right;
};

std::vector<Badge> const& badges()
{
    static std::vector<Badge> const all {
        { "badge_1_18.bmp", { 255, 246, 0 }, { { 201, 118, 0 } }, 27, 24, 72, 38, 58 },
        { "badge_even.bmp", { 255, 246, 0 }, { { 201, 118, 0 } }, 85, 82, 130, 92, 119 },
        { "badge_red.bmp", { 255, 0, 0 }, { { 156, 2, 2 } }, 145, 141, 189, 155, 174 },
        { "badge_black.bmp", { 15, 15, 15 }, { { 255, 255, 255 }, { 207, 207, 207 } }, 248, 245, 293, 253, 285 },
        { "badge_odd.bmp", { 255, 246, 0 }, { { 201, 118, 0 } }, 307, 304, 352, 318, 337 },
        { "badge_19_36.bmp", { 255, 246, 0 }, { { 201, 118, 0 } }, 365, 362, 410, 371, 399 },
    };
    return all;
}

// A pixel of the label: nearer the letters' colour than black or any glow
// colour. The near-black letters of BLACK stand out only against their glow,
// so there a pixel counts when it is dark and the bright glow lies on both
// sides of it, across or along the stroke.
bool is_letter(Pic const& pic, Badge const& badge, int x, int y)
{
    Rgb const c = pic.at(x, y);
    int const to_letters = distance_sq(c, badge.letters);
    if (to_letters >= distance_sq(c, black_rgb))
        return false;
    for (Rgb g : badge.glow)
        if (to_letters >= distance_sq(c, g))
            return false;
    if (badge.letters.r > 64)
        return true;
    if (c.r > 60)
        return false;
    auto bright_within = [&](int dx, int dy) {
        for (int step = 1; step <= 3; ++step) {
            int const px = x + dx * step, py = y + dy * step;
            if (px < 0 || py < 0 || px >= pic.width || py >= pic.height)
                return false;
            if (pic.at(px, py).r >= 180)
                return true;
        }
        return false;
    };
    return (bright_within(-1, 0) && bright_within(1, 0)) || (bright_within(0, -1) && bright_within(0, 1));
}

TEST(Badges, LabelStandsOnRowsFiveToFourteenCentredOnItsGlowAndTheEdgesAreBlack)
{
    for (Badge const& badge : badges()) {
        SCOPED_TRACE(badge.file);
        Pic const pic = load(badge.file);
        ASSERT_EQ(pic.width, 42);
        ASSERT_EQ(pic.height, 21);
        for (int x = 0; x < 42; ++x) {
            EXPECT_EQ(pic.at(x, 0), black_rgb) << "top edge, column " << x;
            EXPECT_EQ(pic.at(x, 20), black_rgb) << "bottom edge, column " << x;
        }
        for (int y = 0; y < 21; ++y) {
            EXPECT_EQ(pic.at(0, y), black_rgb) << "left edge, row " << y;
            EXPECT_EQ(pic.at(41, y), black_rgb) << "right edge, row " << y;
        }
        int left = 99, right = -1, top = 99, bottom = -1;
        bool solid = false;
        for (int y = 1; y < 20; ++y)
            for (int x = 1; x < 41; ++x) {
                if (!is_letter(pic, badge, x, y))
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                solid = solid || pic.at(x, y) == badge.letters;
            }
        EXPECT_EQ(top, 5);
        EXPECT_EQ(bottom, 14);
        EXPECT_TRUE(solid) << "letters are solid in their colour";
        EXPECT_LE(std::abs(left + right - 41), 2) << "centred: " << left << ".." << right;
        // The glow: its brightest colour shows by the letters, and it is
        // fainter halfway to the edge than in the middle.
        bool brightest = false;
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 42; ++x)
                brightest = brightest || pic.at(x, y) == badge.glow.front();
        EXPECT_TRUE(brightest);
        if (badge.glow.size() > 1) {
            bool through = false;
            for (int y = 0; y < 21; ++y)
                for (int x = 0; x < 42; ++x) {
                    Rgb const c = pic.at(x, y);
                    through = through || (is_neutral(c) && std::abs(c.r - badge.glow[1].r) <= 4);
                }
            EXPECT_TRUE(through) << "fades through light grey";
        }
        Rgb const middle = pic.at(std::min(left, 41) - 1, 10);
        Rgb const faint = pic.at(1, 10);
        EXPECT_GT(middle.r + middle.g + middle.b, faint.r + faint.g + faint.b);
    }
}

// ---- footer strip ----------------------------------------------------------

class FooterStrip : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_strip = new Pic(load("footer.bmp")); }
    static void TearDownTestSuite()
    {
        delete s_strip;
        s_strip = nullptr;
    }
    Pic const& strip() const { return *s_strip; }

private:
    static inline Pic* s_strip = nullptr;
};

TEST_F(FooterStrip, WellsAreBlackInsideExactlyTheirColumnsAndRowsWithAGreyRim)
{
    struct Well {
        std::string name;
        int left, right;
    };
    std::vector<Well> const wells { { "1-18", 24, 72 }, { "EVEN", 82, 130 }, { "RED", 141, 189 }, { "BLACK", 245, 293 },
        { "ODD", 304, 352 }, { "19-36", 362, 410 } };
    for (Well const& well : wells) {
        SCOPED_TRACE(well.name);
        int const mid = (well.left + well.right) / 2;
        // Across the middle, on a row clear of the label.
        for (int x = well.left; x <= well.right; ++x)
            EXPECT_EQ(strip().at(x, 12), black_rgb) << x;
        EXPECT_NE(strip().at(well.left - 1, 12), black_rgb);
        EXPECT_NE(strip().at(well.right + 1, 12), black_rgb);
        // Down the left of the label.
        for (int y = 9; y <= 32; ++y)
            EXPECT_EQ(strip().at(well.left + 6, y), black_rgb) << y;
        Rgb const top_rim = strip().at(mid, 8);
        Rgb const bottom_rim = strip().at(mid, 33);
        EXPECT_TRUE(is_neutral(top_rim));
        EXPECT_NEAR(top_rim.r, 88, 12);
        EXPECT_TRUE(is_neutral(bottom_rim));
        EXPECT_GT(bottom_rim.r, top_rim.r) << "lighter along the bottom";
    }
}

TEST_F(FooterStrip, NumberCircleIsBlackUnderTheWholeCaption)
{
    // The disc, 26 wide and 23 high: columns 204..229, rows 9..31.
    EXPECT_EQ(strip().at(204, 20), black_rgb);
    EXPECT_EQ(strip().at(229, 20), black_rgb);
    EXPECT_NE(strip().at(203, 20), black_rgb);
    EXPECT_NE(strip().at(230, 20), black_rgb);
    EXPECT_EQ(strip().at(216, 9), black_rgb);
    EXPECT_EQ(strip().at(216, 31), black_rgb);
    EXPECT_NE(strip().at(216, 8), black_rgb);
    EXPECT_NE(strip().at(216, 32), black_rgb);
    // The caption Current_Num lies on columns 209..223, rows 14..26.
    for (int y = 14; y <= 26; ++y)
        for (int x = 209; x <= 223; ++x)
            EXPECT_EQ(strip().at(x, y), black_rgb) << x << "," << y;
}

TEST_F(FooterStrip, UnlitLabelsAreDarkGreyWithinTheirColumnsAndABadgeHidesEachWhole)
{
    for (Badge const& badge : badges()) {
        SCOPED_TRACE(badge.file);
        int left = 999, right = -1, top = 99, bottom = -1;
        bool solid = false;
        for (int y = 9; y <= 32; ++y)
            for (int x = badge.well_left + 4; x <= badge.well_right - 4; ++x) {
                Rgb const c = strip().at(x, y);
                if (c == black_rgb)
                    continue;
                EXPECT_TRUE(is_neutral(c) && c.r <= 52) << x << "," << y;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                solid = solid || c == grey(52);
                // Under the badge when it is lit.
                EXPECT_GE(x, badge.footer_left) << x << "," << y;
                EXPECT_LE(x, badge.footer_left + 41) << x << "," << y;
                EXPECT_GE(y, 10) << x << "," << y;
                EXPECT_LE(y, 30) << x << "," << y;
            }
        EXPECT_GE(left, badge.label_left);
        EXPECT_LE(right, badge.label_right);
        EXPECT_LE(std::abs(left - badge.label_left) + std::abs(right - badge.label_right), 3)
            << "spans its columns: " << left << ".." << right;
        EXPECT_EQ(top, 16);
        EXPECT_EQ(bottom, 24);
        EXPECT_TRUE(solid);
        // The badge's black edge meets black on every side.
        for (int x = badge.footer_left - 1; x <= badge.footer_left + 42; ++x) {
            EXPECT_EQ(strip().at(x, 9), black_rgb) << x;
            EXPECT_EQ(strip().at(x, 31), black_rgb) << x;
        }
        for (int y = 9; y <= 31; ++y) {
            EXPECT_EQ(strip().at(badge.footer_left - 1, y), black_rgb) << y;
            EXPECT_EQ(strip().at(badge.footer_left + 42, y), black_rgb) << y;
        }
    }
}

TEST_F(FooterStrip, GroundOnlyBeyondTheBarAndFromColumn438On)
{
    for (int y = 0; y < 40; ++y)
        for (int x = 438; x < 500; ++x)
            EXPECT_EQ(strip().at(x, y), ground_rgb) << x << "," << y;
    for (int x = 0; x < 438; ++x) {
        EXPECT_EQ(strip().at(x, 0), ground_rgb) << x;
        EXPECT_EQ(strip().at(x, 1), ground_rgb) << x;
        EXPECT_EQ(strip().at(x, 39), ground_rgb) << x;
    }
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x <= 2; ++x)
            EXPECT_EQ(strip().at(x, y), ground_rgb) << x << "," << y;
    // The bar's round ends reach columns 3 and 437 on its middle row.
    EXPECT_NE(strip().at(3, 20), ground_rgb);
    EXPECT_NE(strip().at(437, 20), ground_rgb);
}

TEST_F(FooterStrip, BarIsBevelledLightAboveAndInThinLinesBelow)
{
    for (int x = 30; x <= 410; x += 20) {
        SCOPED_TRACE(x);
        EXPECT_EQ(strip().at(x, 2), grey(197));
        Rgb const r36 = strip().at(x, 36), r37 = strip().at(x, 37), r38 = strip().at(x, 38);
        EXPECT_TRUE(is_neutral(r36) && is_neutral(r37) && is_neutral(r38));
        EXPECT_NEAR(r36.r, 150, 8);
        EXPECT_LT(r37.r, r36.r);
        EXPECT_LT(r38.r, r36.r);
        EXPECT_GT(r38.r, 53) << "still a grey line, not face";
    }
}

TEST_F(FooterStrip, BarFaceIsAFineNearBlackSpeckle)
{
    // The face between the bevels, clear of the wells, the circle and their rims.
    std::vector<std::array<int, 2>> const hollows { { 24, 72 }, { 82, 130 }, { 141, 189 }, { 204, 229 }, { 245, 293 },
        { 304, 352 }, { 362, 410 } };
    long sum = 0, count = 0;
    std::set<int> levels;
    for (int y = 4; y <= 34; ++y)
        for (int x = 24; x <= 416; ++x) {
            bool near_hollow = false;
            for (auto const& [left, right] : hollows)
                near_hollow = near_hollow || (x >= left - 2 && x <= right + 2 && y >= 7);
            if (near_hollow)
                continue;
            Rgb const c = strip().at(x, y);
            ASSERT_TRUE(is_neutral(c)) << x << "," << y;
            EXPECT_GE(c.r, 1) << x << "," << y;
            EXPECT_LE(c.r, 53) << x << "," << y;
            sum += c.r;
            ++count;
            levels.insert(c.r);
        }
    ASSERT_GT(count, 2000);
    double const mean = static_cast<double>(sum) / count;
    EXPECT_NEAR(mean, 15.0, 2.0);
    EXPECT_GT(levels.size(), 30u) << "a speckle, not a flat fill";
}

// ---- banner ----------------------------------------------------------------

class Banner : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_banner = new Pic(load("banner.bmp")); }
    static void TearDownTestSuite()
    {
        delete s_banner;
        s_banner = nullptr;
    }
    Pic const& banner() const { return *s_banner; }

    static bool in_logotype(int x, int y) { return x >= 5 && x <= 261 && y >= 10 && y <= 60; }
    static bool in_text_line(int x, int y) { return x >= 334 && x <= 431 && y >= 36 && y <= 46; }

private:
    static inline Pic* s_banner = nullptr;
};

TEST_F(Banner, BandIsADarkSpeckleOverColumns0To441AndRows0To52)
{
    long sum = 0, count = 0;
    for (int y = 0; y <= 52; ++y)
        for (int x = 0; x <= 441; ++x) {
            if (in_logotype(x, y) || in_text_line(x, y))
                continue;
            Rgb const c = banner().at(x, y);
            ASSERT_TRUE(is_neutral(c)) << x << "," << y;
            ASSERT_LE(c.r, 63) << x << "," << y;
            sum += c.r;
            ++count;
        }
    EXPECT_NEAR(static_cast<double>(sum) / count, 32.0, 3.0);
    // Just beyond the band's right edge lies the light ground.
    for (int y = 0; y <= 52; ++y)
        EXPECT_EQ(banner().at(442, y), grey(153)) << y;
}

TEST_F(Banner, SoftDropShadowUnderTheBandFadesIntoTheLightGround)
{
    for (int x : { 20, 120, 300, 400 }) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(banner().at(x, 53).r, 40, 8);
        int previous = 0;
        for (int y = 53; y <= 70; ++y) {
            Rgb const c = banner().at(x, y);
            EXPECT_TRUE(is_neutral(c)) << y;
            EXPECT_GE(c.r, previous) << y;
            previous = c.r;
        }
        EXPECT_EQ(banner().at(x, 66), grey(153)) << "gone about ten rows down";
    }
    // Soft ends: lighter at the very left and gone by the band's right end.
    EXPECT_GT(banner().at(0, 53).r, banner().at(20, 53).r);
    EXPECT_GT(banner().at(430, 53).r, banner().at(400, 53).r);
    EXPECT_EQ(banner().at(440, 53), grey(153));
    for (int y = 66; y < 80; ++y)
        for (int x = 0; x < 456; ++x)
            EXPECT_EQ(banner().at(x, y), grey(153)) << x << "," << y;
}

TEST_F(Banner, LogotypeWithPaleOutlineStaysInItsBoxAndTheNumeralHangsToRow60)
{
    Rgb const outline { 191, 190, 190 };
    bool outline_seen = false;
    int numeral_bottom = -1;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 456; ++x) {
            Rgb const c = banner().at(x, y);
            outline_seen = outline_seen || c == outline;
            if (is_neutral(c))
                continue;
            // Only the outline's and the orange text's colours are not grey.
            EXPECT_TRUE(in_logotype(x, y) || in_text_line(x, y)) << x << "," << y;
            if (y > 52) {
                EXPECT_GE(x, 226) << x << "," << y;
                EXPECT_LE(x, 254) << x << "," << y;
                numeral_bottom = std::max(numeral_bottom, y);
            }
        }
    EXPECT_TRUE(outline_seen);
    EXPECT_EQ(numeral_bottom, 60);
}

TEST_F(Banner, OrangeLineOfTextFillsRows36To46AtTheRight)
{
    Rgb const orange { 255, 96, 0 };
    int left = 999, right = -1, top = 99, bottom = -1;
    bool solid = false;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 456; ++x) {
            Rgb const c = banner().at(x, y);
            if (c.r - c.g < 40)
                continue; // not orange
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            solid = solid || c == orange;
        }
    EXPECT_TRUE(solid);
    EXPECT_GE(left, 334);
    EXPECT_LE(right, 431);
    EXPECT_GE(right - left + 1, 80) << "one line across most of its columns";
    EXPECT_EQ(top, 36);
    EXPECT_EQ(bottom, 46);
}

// ---- icon ------------------------------------------------------------------

TEST(Icon, WhiteOnBlackInTheSixteenVgaColoursOnly)
{
    std::set<std::uint32_t> const vga { 0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF };
    Pic const icon = load("icon.bmp");
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    int white = 0, black = 0;
    for (std::uint32_t p : icon.pixels) {
        EXPECT_EQ(vga.count(p), 1u) << std::hex << p;
        white += p == 0xFFFFFF;
        black += p == 0x000000;
    }
    EXPECT_GT(white, 100);
    EXPECT_GT(black, white) << "on black";
    EXPECT_EQ(icon.at(0, 0), black_rgb);
    EXPECT_EQ(icon.at(31, 31), black_rgb);
}

// ---- the 2x set --------------------------------------------------------------

// How far a 2x picture, reduced by half with an area filter (each pixel the
// mean of a 2 x 2 block), may stray from its 96-ppi picture: the mean
// difference per channel, in levels. Measured on the committed sets: at most
// 2.3 levels on a board picture (the two-digit black tiles, whose digits'
// smoothed edges fall differently at each density), under 1.5 on the badges,
// footer and banner. A shape or a text moved by one 96-ppi pixel, a colour
// changed or a grain laid out anew gives far more. The icon is quantised to
// the four greys of the 16-colour palette, at each density apart, and its
// smoothed edges can differ by a whole step: 9.9 levels measured.
constexpr double fidelity_levels = 3.0;
constexpr double icon_fidelity_levels = 12.0;

struct Fidelity {
    double mean[3] = { 0, 0, 0 }; // per channel, r g b
    bool doubled = true;          // the 2x picture is the 96-ppi one with each pixel doubled
    double worst() const { return std::max({ mean[0], mean[1], mean[2] }); }
};

Fidelity fidelity(Pic const& one, Pic const& two)
{
    Fidelity f;
    long long sums[3] = { 0, 0, 0 };
    for (int y = 0; y < one.height; ++y)
        for (int x = 0; x < one.width; ++x) {
            Rgb const a = one.at(x, y);
            Rgb const q[4] = { two.at(2 * x, 2 * y), two.at(2 * x + 1, 2 * y), two.at(2 * x, 2 * y + 1),
                two.at(2 * x + 1, 2 * y + 1) };
            int const want[3] = { a.r, a.g, a.b };
            for (int c = 0; c < 3; ++c) {
                int block = 0;
                for (Rgb const& p : q)
                    block += c == 0 ? p.r : c == 1 ? p.g : p.b;
                // The mean of the block, in quarter levels, against the level.
                sums[c] += std::abs(block - 4 * want[c]);
            }
            for (Rgb const& p : q)
                f.doubled = f.doubled && p == a;
        }
    for (int c = 0; c < 3; ++c)
        f.mean[c] = sums[c] / 4.0 / (static_cast<double>(one.width) * one.height);
    return f;
}

TEST(Pictures2x, EachReducedByHalfMatchesItsPictureAndIsNoEnlargementOfIt)
{
    for (Size const& s : every_picture()) {
        SCOPED_TRACE(s.name);
        Pic const one = load(s.name);
        Pic const two = load("2x/" + s.name);
        ASSERT_EQ(two.width, 2 * one.width);
        ASSERT_EQ(two.height, 2 * one.height);
        Fidelity const f = fidelity(one, two);
        RecordProperty(s.name, std::to_string(f.worst()));
        double const allowed = s.name == "icon.bmp" ? icon_fidelity_levels : fidelity_levels;
        EXPECT_LE(f.worst(), allowed) << "mean difference per channel " << f.mean[0] << ", " << f.mean[1] << ", "
                                      << f.mean[2];
        EXPECT_FALSE(f.doubled) << "the 2x picture is the 96-ppi picture with each pixel doubled";
    }
}

// The measure itself: a doubled picture passes the closeness check and is
// caught as doubled; a picture moved by one 96-ppi pixel, or its chip
// recoloured, fails it.
TEST(Pictures2x, TheFidelityMeasureTellsAMovedOrRecolouredPicture)
{
    Pic const one = load("tile_lit_17.bmp");
    auto make_2x = [&](std::function<Rgb(int, int)> const& colour_at) {
        Pic two { 2 * one.width, 2 * one.height, std::vector<std::uint32_t>(4 * one.pixels.size()) };
        for (int y = 0; y < two.height; ++y)
            for (int x = 0; x < two.width; ++x) {
                Rgb const c = colour_at(x / 2, y / 2);
                two.pixels[static_cast<std::size_t>(y) * two.width + x]
                    = static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
            }
        return two;
    };
    Fidelity const doubled = fidelity(one, make_2x([&](int x, int y) { return one.at(x, y); }));
    EXPECT_TRUE(doubled.doubled);
    EXPECT_EQ(doubled.worst(), 0.0);
    Fidelity const moved = fidelity(one, make_2x([&](int x, int y) { return one.at(std::max(x - 1, 0), y); }));
    EXPECT_GT(moved.worst(), fidelity_levels);
    Fidelity const recoloured = fidelity(one, make_2x([&](int x, int y) {
        Rgb const c = one.at(x, y);
        return c == black_rgb ? Rgb { 0, 0, 40 } : c; // the chip drawn dark blue
    }));
    EXPECT_GT(recoloured.worst(), fidelity_levels);
}

// ---- the generator ---------------------------------------------------------

// What an honest redraw of the same pictures differs by when another version
// of cairo, pixman or FreeType rasterises them: the smoothed edges of shapes
// and letters move by a few levels on a few bytes. Measured going from
// Debian 12's libraries (cairo 1.16.0, pixman 0.42.2, FreeType 2.12.1) to
// Debian 13's (1.18.4, 0.44.0, 2.13.3): 38 of the 47 pictures differ, by at
// most 12 levels, on at most 63 bytes of a picture and 32 of a tile. The
// bounds below are twice that. A real change of a picture (a colour, a
// shape, a letter moved by a pixel) changes solid pixels by far more levels,
// or on far more bytes.
constexpr int redraw_levels = 24;
constexpr double redraw_share = 0.02; // of a picture's bytes, and at least...
constexpr int redraw_bytes = 64;      // ...this many on the smallest pictures

struct Difference {
    bool same_header = true;
    int bytes = 0;   // bytes that differ
    int largest = 0; // the largest difference of one byte, in levels
};

Difference compare_bmp(std::vector<std::uint8_t> const& a, std::vector<std::uint8_t> const& b)
{
    Difference d;
    constexpr std::size_t header = 54;
    if (a.size() != b.size() || a.size() < header || !std::equal(a.begin(), a.begin() + header, b.begin())) {
        d.same_header = false;
        return d;
    }
    for (std::size_t i = header; i < a.size(); ++i) {
        int const levels = std::abs(a[i] - b[i]);
        d.bytes += levels != 0;
        d.largest = std::max(d.largest, levels);
    }
    return d;
}

bool within_redraw(Difference const& d, std::size_t picture_bytes)
{
    int const allowed = std::max(redraw_bytes, static_cast<int>(redraw_share * static_cast<double>(picture_bytes)));
    return d.same_header && d.largest <= redraw_levels && d.bytes <= allowed;
}

TEST(PictureGenerator, RedrawToleranceTellsLibraryNoiseFromARealChange)
{
    auto const tile = read_bytes(fs::path(PICTURES_ASSETS_DIR) / "tile_lit_17.bmp");
    ASSERT_GT(tile.size(), 54u);
    struct Case {
        char const* what;
        std::function<void(std::vector<std::uint8_t>&)> change;
        bool passes;
    };
    std::vector<Case> const cases {
        { "unchanged", [](auto&) {}, true },
        { "a few edge bytes off by a few levels",
            [](auto& b) {
                for (std::size_t i = 54; i < 54 + 60; i += 3)
                    b[i] = static_cast<std::uint8_t>(b[i] ^ 0x07);
            },
            true },
        { "one byte off by a whole step", [](auto& b) { b[200] = static_cast<std::uint8_t>(b[200] ^ 0x80); }, false },
        { "a row of pixels recoloured slightly",
            [](auto& b) {
                for (std::size_t i = 54 + 36 * 10; i < 54 + 36 * 11; ++i)
                    b[i] = static_cast<std::uint8_t>(b[i] ^ 0x04);
                for (std::size_t i = 54 + 36 * 12; i < 54 + 36 * 16; ++i)
                    b[i] = static_cast<std::uint8_t>(b[i] ^ 0x04);
            },
            false },
        { "another size", [](auto& b) { b.push_back(0); }, false },
        { "another header", [](auto& b) { b[18] ^= 1; }, false },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        auto changed = tile;
        c.change(changed);
        EXPECT_EQ(within_redraw(compare_bmp(tile, changed), tile.size()), c.passes);
    }
}

// The generator is a build-time tool of the native build, where this check
// runs. Windows and web builds check the same committed pictures above.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)

std::string command_output(std::string const& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        if (pclose(pipe) != 0)
            return {};
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Byte for byte where the generator runs on the libraries the committed
// pictures were made with (assets/made_with.txt); within the redraw tolerance
// where the libraries differ, so that another Debian release still checks
// every picture without failing on its rasteriser.
TEST(PictureGenerator, ReproducesTheCommittedPictures)
{
    std::string const generator = PICTURE_GEN_PATH;
    if (generator.empty()) {
        // Continuous integration must run this check, not quietly pass it by.
        std::string const ci = std::getenv("CI") ? std::getenv("CI") : "";
        std::string const missing = "picture_gen was not built (cairo or freetype2 development files missing)";
        if (ci == "true" || ci == "TRUE" || ci == "True" || ci == "1")
            FAIL() << missing << ", and CI=true requires this check";
        GTEST_SKIP() << "skipped because " << missing;
    }
    auto const recorded_bytes = read_bytes(fs::path(PICTURES_ASSETS_DIR) / "made_with.txt");
    std::string recorded(recorded_bytes.begin(), recorded_bytes.end());
    while (!recorded.empty() && (recorded.back() == '\n' || recorded.back() == '\r'))
        recorded.pop_back();
    ASSERT_FALSE(recorded.empty()) << "assets/made_with.txt names no libraries";
    std::string const running = command_output("'" + generator + "' --libraries");
    ASSERT_FALSE(running.empty()) << generator << " --libraries failed";
    bool const exact = running == recorded;
    RecordProperty("libraries", running);
    if (!exact)
        std::printf("pictures made with %s, generator runs with %s: compared within the redraw tolerance\n",
            recorded.c_str(), running.c_str());

    std::string scratch = (fs::temp_directory_path() / "pictures_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(scratch.data()), nullptr);
    // Each density into a directory of its own, against assets/ and assets/2x/.
    for (int const density : { 1, 2 }) {
        SCOPED_TRACE("density " + std::to_string(density));
        fs::path const out = fs::path(scratch) / std::to_string(density);
        fs::path const committed_dir
            = density == 1 ? fs::path(PICTURES_ASSETS_DIR) : fs::path(PICTURES_ASSETS_DIR) / "2x";
        std::string const command
            = "'" + generator + "' --density " + std::to_string(density) + " '" + out.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;

        std::set<std::string> made;
        for (auto const& entry : fs::directory_iterator(out))
            made.insert(entry.path().filename().string());
        std::set<std::string> expected;
        for (Size const& s : every_picture())
            expected.insert(s.name);
        EXPECT_EQ(made, expected);
        for (std::string const& name : expected) {
            SCOPED_TRACE(name);
            auto const now = read_bytes(out / name);
            auto const committed = read_bytes(committed_dir / name);
            if (exact) {
                EXPECT_TRUE(now == committed)
                    << committed_dir / name << " differs from what picture_gen draws now; regenerate the pictures";
            } else {
                Difference const d = compare_bmp(now, committed);
                EXPECT_TRUE(within_redraw(d, committed.size()))
                    << committed_dir / name << " differs by more than another rasteriser explains: " << d.bytes
                    << " bytes, up to " << d.largest << " levels" << (d.same_header ? "" : " (size or header differ)");
            }
        }
    }
    fs::remove_all(scratch);
}
#endif

}
