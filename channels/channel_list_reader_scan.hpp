// The reader's inline parts: the scan of a line that stands whole in the buffer and the loop
// over such lines, which read_entries() is. They belong to ChannelListReader alone, and are in
// a header only because the loop is a template; include channels/channel_list_reader.hpp, not
// this.
#pragma once

#include "channels/channel_list_reader.hpp"
#include "channels/line_scan.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace zt {

inline const char* ChannelListReader::scan_whole_line(const char* at, const char* whole_end,
                                                      ListLine& line)
{
    using namespace line_scan;
    std::array<std::uint32_t, 3> numbers{};
    if (const char* next = scan_simple_line(at, numbers)) [[likely]] {
        line.entry = make_entry(numbers);
        line.wrapped = 0; // four digits and eight fit their fields
        line.stray_cr = StrayCr::none;
        line.remark = {};
        return next;
    }
    LineCursor cursor(at);
    std::uint8_t wrapped = 0;
    if (scan_numbers(cursor, numbers, wrapped) != Scan::entry) [[unlikely]] {
        return nullptr;
    }
    line.entry = make_entry(numbers);
    line.wrapped = wrapped;
    const char* rest = cursor.position();
    if (*rest == '\n') [[likely]] {
        line.stray_cr = StrayCr::none;
        line.remark = {};
        return rest + 1;
    }
    const char* after_crs = rest;
    while (*after_crs == carriage_return) {
        ++after_crs;
    }
    if (after_crs != rest && is_digit(*after_crs)) { // a CR between digits of the third number
        return nullptr;
    }
    const char* lf = *after_crs == '\n'
                         ? after_crs
                         : static_cast<const char*>(std::memchr(
                               after_crs, '\n', static_cast<std::size_t>(whole_end - after_crs)));
    line.remark = without_trailing_crs(rest, lf);
    line.stray_cr = stray_cr_in(line.remark);
    return lf + 1;
}

template <typename Take> void ChannelListReader::scan_entries(Take&& take)
{
    ListLine line;
    bool whole = false;   // scanning whole lines, with the reader's place in the locals below
    bool refused = false; // the whole-line scan left the line at pos_ to the character cursor
    const char* at = nullptr;
    const char* whole_end = nullptr;
    std::uint64_t number = 0;
    for (;;) {
        const char* const next =
            whole && at != whole_end ? scan_whole_line(at, whole_end, line) : nullptr;
        if (next != nullptr) [[likely]] {
            at = next;
            line.number = ++number;
        } else {
            if (whole) {
                refused = at != whole_end;
                pos_ = static_cast<std::size_t>(at - buffer_.get());
                line_ = number;
                whole = false;
            }
            const Step step = slow_step(line, refused);
            refused = false;
            if (step == Step::ended) {
                return;
            }
            if (step == Step::whole_lines) {
                whole = true;
                at = buffer_.get() + pos_;
                whole_end = buffer_.get() + whole_lines_end_;
                number = line_;
                continue;
            }
        }
        if (!take(static_cast<const ListLine&>(line))) {
            if (whole) {
                pos_ = static_cast<std::size_t>(at - buffer_.get());
                line_ = number;
            }
            return;
        }
    }
}

} // namespace zt
