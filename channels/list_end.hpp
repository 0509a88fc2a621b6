// How a channel list ends, decided once for every face that tells of it: ztprog's early-end
// line, check's findings about the end and the page's marks all read this.
//
// The reader says where and why the list ended (ListEnding). What stands behind that point,
// which only read_rest() can show, decides the rest: anything but white space (blanks, CR, LF)
// after the ending line, before the end of the file or a byte 26. Nothing at or behind a byte 26
// is part of the list, so text there never makes the list end early; but a list whose text a
// byte 26 cuts off before more text (two lists joined into one file, the first ending in its
// byte 26) is told too, by the line of that byte 26, when the list did not end early before it.
//
//   reason                     ends early (ztprog names the line)
//   end of file, read error    never
//   byte 26                    never; cut at the byte 26 when text stands behind it
//   blank line                 when text stands behind it; else cut at a byte 26 behind it
//                              when text stands behind that
//   any other line (no entry)  always: the line itself holds text
//
// Text behind a byte 26 is any byte but the blanks, CR, LF and another byte 26: a file padded
// with byte 26s, as old editors and copies left them, is not cut.
#pragma once

#include "channels/channel_list_reader.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zt {

// How the first line shows a list saved in a form that ztprog cannot read, when the list ends
// there: as UTF-16 (it begins with FF FE or FE FF, or its first line holds a NUL byte), or else
// as UTF-8 with a byte-order mark (it begins with EF BB BF).
enum class ListEncoding : std::uint8_t { plain, utf16, byte_order_mark };

// What ztprog and check say of such a list, after the list's name and ": " (empty for plain):
// "this list is saved as UTF-16 text, which ztprog cannot read; save it as plain text (ANSI, or
// UTF-8 without a byte-order mark)".
std::string_view encoding_advice(ListEncoding encoding);

// The end of a list as decided.
struct EndOfList {
    ListEnding ending;
    // Anything but white space stands after the ending line, before the end of the file or a
    // byte 26 (known only once the scan behind the end has read far enough: see EndOfListScan).
    bool text_behind = false;
    ListEncoding encoding = ListEncoding::plain; // when the list ends at its first line
    // The line of the byte 26 that ended the list's text, once the scan behind the end has met
    // it (the reader's, or one behind the ending line); 0 before, or when there is none.
    std::uint64_t ctrl_z_line = 0;
    // A byte other than the blanks, CR, LF or a byte 26 stands somewhere behind that byte 26.
    bool text_behind_ctrl_z = false;

    // The list ended at a line that is no entry (not at the end of its text, nor a read error).
    [[nodiscard]] bool at_a_line() const;
    // The ending line begins like an entry: its first number is there and a later one missing,
    // so the channel it names (ending.channel) is not programmed.
    [[nodiscard]] bool drops_channel() const { return at_a_line() && ending.numbers_read != 0; }
    // Anything but white space stands on the ending line or after it, in the list.
    [[nodiscard]] bool holds_text() const;
    // The line at which the list ends early, as ztprog's last warning names it, or 0.
    [[nodiscard]] std::uint64_t early_end_line() const { return holds_text() ? ending.line : 0; }
    // The line of the byte 26 that cuts text off the list, as ztprog's last warning names it
    // when the list does not end early: 0 when the list ends early, or no text stands behind a
    // byte 26.
    [[nodiscard]] std::uint64_t cut_line() const
    {
        return early_end_line() == 0 && text_behind_ctrl_z ? ctrl_z_line : 0;
    }
};

// Decides the end of a list from what read_rest() gives behind it, fed in pieces of any size.
class EndOfListScan {
public:
    explicit EndOfListScan(const ListEnding& ending);

    // Takes the next bytes behind the end.
    void take(std::string_view rest);
    // Nothing more can change early_end_line().
    [[nodiscard]] bool early_end_known() const;
    // Nothing more can change cut_line().
    [[nodiscard]] bool cut_known() const;
    // Nothing more can change what ztprog says of the end (early_end_line(), cut_line() and the
    // encoding): the scan need read no further for ztprog.
    [[nodiscard]] bool warnings_known() const { return cut_known() && encoding_known(); }
    // Nothing more can change text_behind: text was found, or the text has ended.
    [[nodiscard]] bool known() const { return done_; }
    // Nothing more can change the encoding: the list does not end at its first line, or its
    // first line has shown its form, has ended, or was looked at as far as `first_line_look`.
    [[nodiscard]] bool encoding_known() const;
    [[nodiscard]] const EndOfList& end() const { return end_; }

    // How much of a first line that ends the list is looked at for a NUL byte.
    static constexpr std::size_t first_line_look = 65536;

private:
    void take_text(std::string_view text);
    void take_on_first_line(char c);

    EndOfList end_;
    bool on_ending_line_ = true; // the bytes taken so far stand on the ending line
    bool met_ctrl_z_ = false;    // the text has ended at a byte 26 among the bytes taken
    bool done_ = false;
    std::uint64_t line_ = 0;              // the line of the next byte, while the text goes on
    std::size_t looked_ = 0;              // the bytes of the ending line taken
    std::array<unsigned char, 3> head_{}; // its first bytes
};

} // namespace zt
