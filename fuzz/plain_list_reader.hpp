// The channel list's rules written out plainly, a byte at a time, for the fuzz harnesses to hold
// the program's reader to. Nothing here is fast or clever: each step reads like the rule it
// follows, so that it can be seen to be right.
//
//   - The text is the bytes before the first byte 26; when a read fails first, the text is the
//     bytes before the failure. A last line that the failure cuts short is no entry; it ends the
//     list for its reason when its bytes before the failure show that it is none (a character
//     that cannot begin a number, a sign with no digit), and with the failure otherwise.
//   - Lines end at LF; a last line without LF counts when it holds any byte.
//   - On each line the CRs are dropped, then three numbers are scanned: blanks (space, TAB, VT,
//     FF), an optional "-", an optional "+", one or more digits.
#pragma once

#include "channels/channel_list_reader.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zt::fuzz {

struct PlainLine {
    ChannelEntry entry;
    std::uint64_t number = 0;
    std::uint8_t wrapped = 0;
    StrayCr stray_cr = StrayCr::none;
    std::string remark;
    // The bytes of the line, CRs included, up to its LF or the end of the text, with one byte
    // for the LF: the room a buffer needs to hold the line whole.
    std::size_t length = 0;
};

struct PlainReading {
    std::vector<PlainLine> lines;
    ListEnding ending;
    std::string rest;   // what read_rest() gives after the end
    int rest_error = 0; // and the failure that ends it, if one does
    // For a list that ends at a line that is no entry, that line's bytes up to its LF or the
    // end of the text, and one for the LF.
    std::size_t ending_line_length = 0;
};

namespace plain {

inline bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

inline bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// One line's numbers, scanned from its text with the CRs taken out.
struct Scanned {
    bool entry = false;
    ListEnd reason = ListEnd::not_a_number;
    std::uint32_t numbers[3] = {0, 0, 0};
    std::uint8_t wrapped = 0;
    std::size_t taken = 0;  // how many characters the scan took
    std::uint8_t found = 0; // how many numbers it read before one was missing
};

inline Scanned scan(const std::string& text)
{
    Scanned s;
    std::size_t i = 0;
    const std::uint64_t largest[3] = {32767, 2147483647, 2147483647};
    for (int n = 0; n < 3; ++n) {
        while (i < text.size() && is_blank(text[i])) {
            ++i;
            s.taken = i;
        }
        const char first = i < text.size() ? text[i] : '\n';
        bool negative = false;
        if (first == '-') {
            negative = true;
            ++i;
            s.taken = i;
        }
        if (i < text.size() && text[i] == '+') {
            ++i;
            s.taken = i;
        }
        if (i == text.size() || !is_digit(text[i])) {
            if (first == '-' || first == '+') {
                s.reason = ListEnd::sign_without_digit;
            } else if (i < text.size()) {
                s.reason = ListEnd::not_a_number;
            } else {
                s.reason = n == 0 ? ListEnd::blank_line : ListEnd::too_few_numbers;
            }
            s.found = static_cast<std::uint8_t>(n);
            return s;
        }
        std::uint32_t value = 0;
        bool too_big = false;
        std::uint64_t magnitude = 0; // grows no further once it is too big for any field
        while (i < text.size() && is_digit(text[i])) {
            const auto digit = static_cast<std::uint32_t>(text[i] - '0');
            value = value * 10 + digit;
            if (!too_big) {
                magnitude = magnitude * 10 + digit;
                too_big = magnitude > (std::uint64_t{1} << 33);
            }
            ++i;
            s.taken = i;
        }
        if (too_big || magnitude > largest[n] + (negative ? 1 : 0)) {
            s.wrapped = static_cast<std::uint8_t>(s.wrapped | 1u << n);
        }
        s.numbers[n] = negative ? 0u - value : value;
    }
    s.entry = true;
    return s;
}

} // namespace plain

// What follows the point where the reader stopped, up to the end or to a failing read.
inline void set_rest(PlainReading& r, std::string_view bytes, std::size_t from, std::size_t fail_at)
{
    if (fail_at < bytes.size()) {
        r.rest = std::string(bytes.substr(from, fail_at - from));
        r.rest_error = 5;
    } else {
        r.rest = std::string(bytes.substr(from));
    }
}

// Reads `bytes` as the list's rules say. `fail_at`: where the source fails, if before the end.
inline PlainReading read_plainly(std::string_view bytes,
                                 std::size_t fail_at = std::string_view::npos)
{
    PlainReading r;
    const std::size_t ctrl_z = bytes.find('\x1a');
    const bool failed =
        fail_at < bytes.size() && (ctrl_z == std::string_view::npos || fail_at <= ctrl_z);
    std::size_t text_end = bytes.size();
    if (failed) {
        text_end = fail_at;
    } else if (ctrl_z != std::string_view::npos) {
        text_end = ctrl_z;
    }
    std::size_t start = 0;
    std::uint64_t number = 0;
    while (start < text_end) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos || end > text_end) {
            end = text_end;
        }
        ++number;
        // The line's characters without CRs, and where each stands in the bytes.
        std::string text;
        std::vector<std::size_t> at;
        for (std::size_t i = start; i < end; ++i) {
            if (bytes[i] != '\r') {
                text += bytes[i];
                at.push_back(i);
            }
        }
        const plain::Scanned s = plain::scan(text);
        // The read failed before the line's LF: the scan decided nothing when it took the
        // line's every character.
        if (failed && end == text_end && (s.entry || s.taken == text.size())) {
            --number; // not a line read
            break;
        }
        // The reader stops just past the last character it took.
        const std::size_t stop = s.taken == 0 ? start : at[s.taken - 1] + 1;
        bool cr_before_stop = false;
        for (std::size_t i = start; i < stop; ++i) {
            cr_before_stop = cr_before_stop || bytes[i] == '\r';
        }
        if (!s.entry) {
            r.ending_line_length = end - start + 1;
            r.ending.reason = s.reason;
            r.ending.line = number;
            r.ending.offset = stop;
            r.ending.stray_cr = cr_before_stop;
            r.ending.numbers_read = s.found;
            r.ending.channel =
                s.found == 0 ? std::int16_t{0}
                             : static_cast<std::int16_t>(static_cast<std::uint16_t>(s.numbers[0]));
            const bool ctrl_z_on_line =
                !failed && ctrl_z != std::string_view::npos && end == ctrl_z;
            r.ending.ctrl_z_line = ctrl_z_on_line ? number : 0;
            set_rest(r, bytes, stop, fail_at);
            return r;
        }
        PlainLine line;
        line.entry = {static_cast<std::int16_t>(static_cast<std::uint16_t>(s.numbers[0])),
                      static_cast<std::int32_t>(s.numbers[1]),
                      static_cast<std::int32_t>(s.numbers[2])};
        line.number = number;
        line.wrapped = s.wrapped;
        line.length = end - start + 1;
        std::size_t remark_end = end;
        while (remark_end > stop && bytes[remark_end - 1] == '\r') {
            --remark_end;
        }
        line.remark = std::string(bytes.substr(stop, remark_end - stop));
        if (cr_before_stop) {
            line.stray_cr = StrayCr::in_numbers;
        } else if (line.remark.find('\r') != std::string::npos) {
            line.stray_cr = StrayCr::in_remark;
        }
        r.lines.push_back(line);
        start = end + 1;
    }
    r.ending.line = number + 1;
    if (failed) {
        r.ending.reason = ListEnd::read_error;
        r.ending.offset = fail_at;
        r.ending.error = 5;
    } else if (ctrl_z != std::string_view::npos) {
        r.ending.reason = ListEnd::ctrl_z;
        r.ending.offset = ctrl_z;
        const bool on_last_line = ctrl_z != 0 && bytes[ctrl_z - 1] != '\n';
        r.ending.ctrl_z_line = on_last_line ? number : number + 1;
        set_rest(r, bytes, ctrl_z, fail_at);
    } else {
        r.ending.reason = ListEnd::end_of_file;
        r.ending.offset = bytes.size();
    }
    return r;
}

} // namespace zt::fuzz
