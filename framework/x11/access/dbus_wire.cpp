/*
 * Builds D-Bus method calls as bytes and takes received messages apart again. append_call lays a
 * call out through Writer, which pads by position within the message and goes back to fill in
 * lengths once they are known. On the way in, message_length sizes the first message from its 16
 * fixed bytes, read_message splits that many bytes into header fields and body, and
 * variant_boolean decodes the body. read_message does not look at byte order or version, so
 * message_length has to accept the data first. Both directions count alignment from the message's
 * first byte.
 */
#include "framework/x11/access/dbus_wire.h"

#include <cstring>

namespace fw::x11::dbus {

namespace {

// The header is at most this long here: fields are a few names.
constexpr std::uint32_t max_fields = 1u << 16;
// D-Bus's own limit for a message.
constexpr std::uint32_t max_body = 1u << 27;

class Writer {
public:
    // Offsets count from the buffer's end at construction, so a message appended after others is
    // still padded as if it stood alone.
    explicit Writer(std::vector<std::uint8_t>& out)
        : m_out(out)
        , m_start(out.size())
    {
    }
    std::size_t offset() const { return m_out.size() - m_start; }
    void align(std::size_t n)
    {
        while (offset() % n != 0)
            m_out.push_back(0);
    }
    void byte(std::uint8_t b) { m_out.push_back(b); }
    void u32(std::uint32_t v)
    {
        align(4);
        for (int i = 0; i < 4; ++i)
            m_out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Overwrites four bytes that must already be written; `at` is an offset() value, not an index
    // into the whole buffer.
    void put_u32_at(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_out[m_start + at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    // The length leaves out the closing nul: "abc" at an aligned offset takes 4 + 3 + 1 = 8 bytes.
    void string(std::string_view s)
    {
        u32(static_cast<std::uint32_t>(s.size()));
        m_out.insert(m_out.end(), s.begin(), s.end());
        m_out.push_back(0);
    }
    // Unlike a string, the length is a single byte and needs no alignment, so a signature can hold
    // at most 255 characters.
    void signature(std::string_view s)
    {
        byte(static_cast<std::uint8_t>(s.size()));
        m_out.insert(m_out.end(), s.begin(), s.end());
        m_out.push_back(0);
    }
    // A header field: (code, variant of `type` holding `value`).
    void field(std::uint8_t code, char type, std::string_view value)
    {
        align(8);
        byte(code);
        signature(std::string_view(&type, 1));
        if (type == 'g')
            signature(value);
        else
            string(value);
    }

private:
    std::vector<std::uint8_t>& m_out;
    std::size_t m_start;
};

// A failed read clears m_ok for good and later reads give zero or empty text, so callers can read
// several values and check ok() once at the end.
class Reader {
public:
    Reader(std::uint8_t const* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool ok() const { return m_ok; }
    std::size_t offset() const { return m_at; }
    void align(std::size_t n)
    {
        std::size_t to = (m_at + n - 1) / n * n;
        if (to > m_size)
            m_ok = false;
        else
            m_at = to;
    }
    std::uint8_t byte()
    {
        if (!m_ok || m_at >= m_size) {
            m_ok = false;
            return 0;
        }
        return m_data[m_at++];
    }
    std::uint32_t u32()
    {
        align(4);
        if (!m_ok || m_size - m_at < 4) {
            m_ok = false;
            return 0;
        }
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(m_data[m_at + static_cast<std::size_t>(i)]) << (8 * i);
        m_at += 4;
        return v;
    }
    // The length comes from the message, so the text and its nul must both fit in what is left
    // before anything is copied.
    std::string text(std::size_t length)
    {
        if (!m_ok || m_size - m_at < length + 1 || m_data[m_at + length] != 0) {
            m_ok = false;
            return {};
        }
        std::string s(reinterpret_cast<char const*>(m_data + m_at), length);
        m_at += length + 1;
        return s;
    }
    std::string string() { return text(u32()); }
    std::string signature() { return text(byte()); }
    void skip_to(std::size_t at)
    {
        if (at > m_size || at < m_at)
            m_ok = false;
        else
            m_at = at;
    }

private:
    std::uint8_t const* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    bool m_ok = true;
};

}

void append_call(std::vector<std::uint8_t>& out, Call const& call, std::uint32_t serial)
{
    Writer w(out);
    w.byte('l');
    w.byte(static_cast<std::uint8_t>(Type::Call));
    w.byte(call.no_auto_start ? 0x2 : 0x0);
    w.byte(1); // the protocol's version
    std::size_t body_length_at = w.offset();
    // Zero holds the place of the body's length until the body is written.
    w.u32(0);
    w.u32(serial);
    std::size_t fields_length_at = w.offset();
    w.u32(0);
    w.align(8);
    std::size_t fields_start = w.offset();
    w.field(1, 'o', call.path);
    w.field(2, 's', call.interface);
    w.field(3, 's', call.member);
    w.field(6, 's', call.destination);
    // One 's' for each argument, so two give "ss"; a call without arguments carries no signature
    // field.
    std::string signature(call.arguments.size(), 's');
    if (!signature.empty())
        w.field(8, 'g', signature);
    // Taken before the padding that follows, because the fields' length does not count it.
    w.put_u32_at(fields_length_at, static_cast<std::uint32_t>(w.offset() - fields_start));
    w.align(8);
    std::size_t body_start = w.offset();
    for (std::string_view argument : call.arguments)
        w.string(argument);
    w.put_u32_at(body_length_at, static_cast<std::uint32_t>(w.offset() - body_start));
}

std::optional<std::size_t> message_length(std::vector<std::uint8_t> const& data)
{
    if (data.size() < 16)
        return std::nullopt;
    Reader r(data.data(), 16);
    std::uint8_t endian = r.byte();
    r.byte();
    r.byte();
    std::uint8_t version = r.byte();
    std::uint32_t body = r.u32();
    r.u32();
    std::uint32_t fields = r.u32();
    if (endian != 'l' || version != 1 || body > max_body || fields > max_fields)
        return 0;
    // The body starts at the next multiple of 8: with 61 bytes of fields, 16 + 61 = 77 becomes 80.
    // The result may exceed data.size() while the rest is still to arrive.
    std::size_t header = (16 + static_cast<std::size_t>(fields) + 7) / 8 * 8;
    return header + body;
}

std::optional<Message> read_message(std::vector<std::uint8_t> const& data, std::size_t length)
{
    // Also turns away the 0 that message_length gives for unreadable data.
    if (length > data.size() || length < 16)
        return std::nullopt;
    Reader r(data.data(), length);
    Message message;
    r.byte();
    std::uint8_t type = r.byte();
    r.byte();
    r.byte();
    std::uint32_t body = r.u32();
    r.u32();
    std::uint32_t fields = r.u32();
    if (type < 1 || type > 4)
        return std::nullopt;
    message.type = static_cast<Type>(type);
    std::size_t fields_end = 16 + static_cast<std::size_t>(fields);
    if (fields_end > length)
        return std::nullopt;
    while (r.ok() && r.offset() < fields_end) {
        r.align(8);
        if (r.offset() >= fields_end)
            break;
        std::uint8_t code = r.byte();
        std::string type_of = r.signature();
        // Fields that are not kept are still read in full, since that is what moves the reader to
        // the next one.
        if (type_of == "u") {
            std::uint32_t v = r.u32();
            if (code == 5)
                message.reply_serial = v;
        } else if (type_of == "s" || type_of == "o") {
            std::string v = r.string();
            if (code == 3)
                message.member = std::move(v);
        } else if (type_of == "g") {
            std::string v = r.signature();
            if (code == 8)
                message.signature = std::move(v);
        } else {
            return std::nullopt; // no header field of another type is defined
        }
    }
    // A last field running past the declared end is refused, even if the message has bytes there.
    if (!r.ok() || r.offset() > fields_end)
        return std::nullopt;
    std::size_t body_start = (fields_end + 7) / 8 * 8;
    // Header, padding and body must fill the length exactly.
    if (body_start + body != length)
        return std::nullopt;
    message.body.assign(
        data.begin() + static_cast<std::ptrdiff_t>(body_start), data.begin() + static_cast<std::ptrdiff_t>(length));
    return message;
}

std::optional<bool> variant_boolean(Message const& message)
{
    if (message.signature != "v")
        return std::nullopt;
    // The body began on a multiple of 8, so counting from zero here keeps its alignment: the
    // signature takes bytes 0 to 2, byte 3 is padding and the value starts at 4.
    Reader r(message.body.data(), message.body.size());
    if (r.signature() != "b")
        return std::nullopt;
    std::uint32_t value = r.u32();
    if (!r.ok() || value > 1)
        return std::nullopt;
    return value == 1;
}

}
