// Build-time tool: writes the pictures and the window font drawn for twice
// the density, as built into the desktop program, into the one file the web
// page fetches where its screen needs them (its layout is described in
// framework/web/dense_art.h), compressed with gzip. The web build leaves
// them out of its program, so that a page at 96 ppi downloads none of them.
//
// usage: pack_art OUTPUT
//
// The output is the same byte for byte from the same pictures and font: the
// gzip header carries no time and no name.
#include "board/embedded_pictures.h"
#include "framework/font_data.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Writer {
public:
    void word(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.push_back(static_cast<unsigned char>(value >> shift));
    }
    void number(int value) { word(static_cast<std::uint32_t>(value)); }
    void padded(void const* data, std::size_t size)
    {
        auto const* bytes = static_cast<unsigned char const*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
        while (m_bytes.size() % 4 != 0)
            m_bytes.push_back(0);
    }
    std::vector<unsigned char> const& bytes() const { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
};

void write_face(Writer& out, fw::font_data::FaceData const& face)
{
    int glyph_count = face.last_char - face.first_char + 1;
    unsigned coverage_size = 0;
    for (int i = 0; i < glyph_count; ++i) {
        auto const& glyph = face.glyphs[i];
        unsigned end = glyph.offset + static_cast<unsigned>(glyph.width * glyph.height);
        if (end > coverage_size)
            coverage_size = end;
    }
    out.number(face.ascent);
    out.number(face.line_height);
    out.number(face.first_char);
    out.number(face.last_char);
    out.number(glyph_count);
    out.word(coverage_size);
    for (int i = 0; i < glyph_count; ++i) {
        auto const& glyph = face.glyphs[i];
        out.number(glyph.advance);
        out.number(glyph.left);
        out.number(glyph.top);
        out.number(glyph.width);
        out.number(glyph.height);
        out.word(glyph.offset);
    }
    out.padded(face.coverage, coverage_size);
}

bool gzipped(std::vector<unsigned char> const& raw, std::vector<unsigned char>& packed)
{
    z_stream stream {};
    // 15 + 16: a gzip wrapper, whose header deflate leaves without a time or a name.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    packed.assign(deflateBound(&stream, static_cast<uLong>(raw.size())) + 32, 0);
    stream.next_in = const_cast<Bytef*>(raw.data());
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    int result = deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pack_art OUTPUT\n");
        return 2;
    }
    auto const pictures = board::embedded_pictures_2x();
    if (!fw::font_data::regular_2x || !fw::font_data::bold_2x || pictures.empty()) {
        std::fprintf(stderr, "pack_art: this build carries no pictures or font for twice the density\n");
        return 1;
    }
    Writer out;
    out.padded("MVA2", 4);
    out.word(1);
    write_face(out, *fw::font_data::regular_2x);
    write_face(out, *fw::font_data::bold_2x);
    out.number(static_cast<int>(pictures.size()));
    for (auto const& picture : pictures) {
        std::size_t name_length = std::strlen(picture.name);
        out.number(static_cast<int>(name_length));
        out.padded(picture.name, name_length);
        out.number(picture.width);
        out.number(picture.height);
        std::size_t count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
        for (std::size_t i = 0; i < count; ++i)
            out.word(picture.pixels[i]);
    }

    std::vector<unsigned char> packed;
    if (!gzipped(out.bytes(), packed)) {
        std::fprintf(stderr, "pack_art: compression failed\n");
        return 1;
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::fprintf(stderr, "pack_art: cannot write '%s'\n", argv[1]);
        return 1;
    }
    bool written = std::fwrite(packed.data(), 1, packed.size(), file) == packed.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "pack_art: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
