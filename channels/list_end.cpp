#include "channels/list_end.hpp"

#include "platform/text_bytes.hpp"

#include <algorithm>
#include <initializer_list>

namespace zt {

std::string_view encoding_advice(ListEncoding encoding)
{
    switch (encoding) {
    case ListEncoding::utf16:
        return "this list is saved as UTF-16 text, which ztprog cannot read; save it as plain "
               "text (ANSI, or UTF-8 without a byte-order mark)";
    case ListEncoding::byte_order_mark:
        return "this list begins with a byte-order mark, which ztprog cannot read; save it "
               "without one (ANSI, or UTF-8 without a byte-order mark)";
    case ListEncoding::plain:
        break;
    }
    return {};
}

bool EndOfList::at_a_line() const
{
    switch (ending.reason) {
    case ListEnd::end_of_file:
    case ListEnd::ctrl_z:
    case ListEnd::read_error:
        return false;
    default:
        break;
    }
    return true;
}

bool EndOfList::holds_text() const
{
    if (!at_a_line()) {
        return false;
    }
    return ending.reason != ListEnd::blank_line || text_behind;
}

EndOfListScan::EndOfListScan(const ListEnding& ending) : end_{ending, false}
{
    done_ = !end_.at_a_line(); // behind the end of the text nothing is the list's
}

std::size_t EndOfListScan::take(std::string_view rest)
{
    if (done_) {
        return 0;
    }
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == text_bytes::end_of_text) {
            done_ = true;
            return i;
        }
        if (on_ending_line_) {
            take_on_first_line(c);
            on_ending_line_ = c != text_bytes::line_feed;
        } else if (!text_bytes::is_white(c)) {
            end_.text_behind = true;
            done_ = true;
            return rest.size();
        }
    }
    return rest.size();
}

// The ending line's bytes, when it is the first line: how it begins, and any NUL byte on it,
// which makes it UTF-16 whatever it begins with. The
// reader stops on the first line where its scan failed, which is its first byte unless numbers
// and blanks stand before; neither is a NUL.
void EndOfListScan::take_on_first_line(char c)
{
    if (end_.ending.line != 1 || end_.encoding == ListEncoding::utf16 ||
        looked_ >= first_line_look) {
        return;
    }
    const auto byte = static_cast<unsigned char>(c);
    const bool from_start = end_.ending.offset == 0;
    if (looked_ < head_.size()) {
        head_[looked_] = byte;
    }
    const auto head_is = [&](std::initializer_list<unsigned char> bytes) {
        return from_start && looked_ + 1 == bytes.size() &&
               std::equal(bytes.begin(), bytes.end(), head_.begin());
    };
    if (byte == 0 || head_is({0xFF, 0xFE}) || head_is({0xFE, 0xFF})) {
        end_.encoding = ListEncoding::utf16;
    } else if (head_is({0xEF, 0xBB, 0xBF})) {
        end_.encoding = ListEncoding::byte_order_mark;
    }
    ++looked_;
}

bool EndOfListScan::encoding_known() const
{
    return end_.ending.line != 1 || !on_ending_line_ || done_ || !end_.at_a_line() ||
           end_.encoding == ListEncoding::utf16 || looked_ >= first_line_look;
}

bool EndOfListScan::early_end_known() const
{
    return done_ || end_.ending.reason != ListEnd::blank_line;
}

} // namespace zt
