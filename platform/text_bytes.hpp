// The bytes that text is made of, as ztprog reads its list and its console: one home for them,
// so that the list, the console and every check of either agree on what a line end, a blank
// and the end of the text are.
//
//   26        the end of the text: nothing at or behind it is read (Ctrl-Z, as old editors and
//             DOS end a file)
//   CR        dropped wherever it stands, so CR LF and LF lines read alike
//   LF        the end of a line
//   blanks    space, TAB, VT and FF: white space within a line of the list
//   digits    '0' to '9'
#pragma once

namespace zt::text_bytes {

inline constexpr char end_of_text = 26;
inline constexpr char carriage_return = '\r';
inline constexpr char line_feed = '\n';

constexpr bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

// White space that may stand before a number of the list. LF is white space too, but it ends
// the line.
constexpr bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// White space of a list, as far as the question whether text stands somewhere: the blanks, the
// CR that is dropped and the LF.
constexpr bool is_white(int c)
{
    return is_blank(c) || c == carriage_return || c == line_feed;
}

} // namespace zt::text_bytes
