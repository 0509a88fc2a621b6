/*
 * Appends JSON to a string the caller owns. Strings are copied sequence by sequence, with escapes
 * where a byte cannot stand as it is. JsonWriter's methods pass through before_value before they
 * append a key, a value or an opening bracket, and that one place decides on the comma from a
 * stack with an entry for each open bracket.
 */
#include "web/json_text.hpp"

#include <cstdint>

namespace zt::web {

namespace {

// The length of the valid UTF-8 sequence at the start of `bytes`, or 0 when there is none.
std::size_t utf8_sequence(std::string_view bytes)
{
    // Reads the first byte unchecked, so `bytes` must not be empty.
    const auto b0 = static_cast<std::uint8_t>(bytes[0]);
    std::size_t length = 0;
    std::uint32_t smallest = 0;
    // 0xC0 and 0xC1 are left out, as they could only begin overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        smallest = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        smallest = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length) {
        return 0;
    }
    // Keeps the lead byte's payload bits: 5, 4 or 3 for lengths 2, 3 and 4. C3 A9 gives 3, then 3
    // << 6 | 0x29 = 0xE9.
    std::uint32_t code = b0 & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if ((b & 0xC0u) != 0x80u) {
            return 0;
        }
        code = code << 6 | (b & 0x3Fu);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // The lower bound refuses overlong forms: E0 80 80 decodes to 0, below 0x800.
    return code >= smallest && code <= 0x10FFFF && !surrogate ? length : 0;
}

void append_escape(std::string& out, std::uint8_t code)
{
    constexpr std::string_view digits = "0123456789abcdef";
    out += "\\u00";
    out += digits[code >> 4];
    out += digits[code & 0x0F];
}

} // namespace

void append_json_string(std::string& out, std::string_view bytes)
{
    out += '"';
    while (!bytes.empty()) {
        const auto b = static_cast<std::uint8_t>(bytes[0]);
        std::size_t taken = 1;
        if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b < 0x20 || b == 0x7F) {
            append_escape(out, b);
        } else if (b < 0x80) {
            out += static_cast<char>(b);
        } else if (const std::size_t length = utf8_sequence(bytes); length != 0) {
            out += bytes.substr(0, length);
            taken = length;
        } else {
            append_escape(out, b); // U+0080 to U+00FF, the byte read as Latin-1
        }
        bytes.remove_prefix(taken);
    }
    out += '"';
}

JsonWriter& JsonWriter::key(std::string_view name)
{
    before_value();
    append_json_string(out_, name);
    out_ += ':';
    // The value that follows belongs to this key, so before_value must put no comma before it.
    after_key_ = true;
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view bytes)
{
    before_value();
    append_json_string(out_, bytes);
    return *this;
}

JsonWriter& JsonWriter::boolean(bool value)
{
    before_value();
    out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null()
{
    before_value();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::raw(std::string_view json)
{
    before_value();
    out_ += json;
    return *this;
}

JsonWriter& JsonWriter::open(char bracket)
{
    before_value();
    out_ += bracket;
    has_items_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::close(char bracket)
{
    out_ += bracket;
    // Uncovers the enclosing bracket's entry, already marked as having an item when this one was
    // opened. Needs an open bracket, since popping an empty vector is undefined.
    has_items_.pop_back();
    return *this;
}

// Call once before each item. In [1,2] the first call finds false and sets it; the second finds
// true and writes the comma. At the top level the stack is empty and nothing is written.
void JsonWriter::before_value()
{
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!has_items_.empty()) {
        if (has_items_.back()) {
            out_ += ',';
        }
        has_items_.back() = true;
    }
}

} // namespace zt::web
