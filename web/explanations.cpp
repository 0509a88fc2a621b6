/*
 * Maps a finding's kind to fixed advice for the person who wrote the list. The lookup takes the
 * kind's number as a position in one constant table, so a row's place, not the kind written in it,
 * decides which words come out. A second function walks the same table and reports whether places
 * and kinds agree. Nothing here changes at run time, so calls need no order and share no mutable
 * state.
 */
#include "web/explanations.hpp"

#include <array>
#include <cstddef>

namespace zt::web {

namespace {

// One row of the table: the kind it is meant for, and the text given for that kind.
struct Explanation {
    // Not consulted by the lookup. It is there so that explanations_follow_the_kinds can compare
    // it with the row's position.
    FindingKind kind;
    // Views a string literal, which lives as long as the program, so a caller may keep the view it
    // gets.
    std::string_view words;
};

// In the order of FindingKind, which a test holds this table to.
constexpr std::array<Explanation, finding_kind_count> explanations{{
    {FindingKind::cr_in_numbers,
     "A lone carriage return (CR) stands among the numbers. ztprog does not end the line there, "
     "so the digits on both sides of it run together. Delete it, or save the list again with "
     "ordinary line ends."},
    {FindingKind::channel_wraps,
     "The channel number is too large: ztprog keeps only part of it, so this line lands on "
     "another channel. Write the channel you mean."},
    {FindingKind::no_slot,
     "The image has no place for this channel, so this line is left out of it. Channels go "
     "from 1 to 2048; correct the channel number."},
    {FindingKind::lengthens_image,
     "This channel lies past the first 256, so the image grows longer than a blank one. Make "
     "sure your device holds that many channels; if it does not, use a lower channel."},
    {FindingKind::channel_again,
     "The same channel stands on an earlier line. Only the later line reaches the device. "
     "Delete the line you do not want, or give one of them another channel."},
    {FindingKind::value_wraps,
     "This value has too many digits: ztprog keeps only part of it, so the device gets another "
     "number. Check the value's digits."},
    {FindingKind::not_whole_steps,
     "The device stores values in whole steps, and this value lies between two of them: it is "
     "cut to the value that check names. Write that value if the list is to say what the "
     "device holds."},
    {FindingKind::steps_out_of_range,
     "This value is outside what its place in the record can hold, so the device reads back "
     "another value. Check the value: a digit too many or too few, or the two values swapped."},
    {FindingKind::text_after_value,
     "Text is stuck to the second value with no blank between. ztprog takes the number and "
     "ignores the rest. Put a blank before the remark to make that plain."},
    {FindingKind::cr_in_remark,
     "A carriage return stands in the remark. ztprog ignores the remark, so nothing changes; "
     "it may show that the list was saved by a program that writes line ends its own way."},
    {FindingKind::ends_early_at_ctrl_z,
     "The list holds a byte 26, an old end-of-file mark. ztprog stops reading there, so the "
     "lines after it never reach the device. Delete the mark if those lines belong to the "
     "list."},
    {FindingKind::ctrl_z_in_remark,
     "A byte 26, an old end-of-file mark, stands in the last line's remark. ztprog stops there, "
     "but nothing follows it, so nothing is lost."},
    {FindingKind::ends_early_at_blank,
     "ztprog stops at the first blank line, so every line after it is left out of the image. "
     "Delete the blank line if the lines after it belong to the list."},
    {FindingKind::ends_early_at_line,
     "ztprog stops at the first line that is not a channel and its two values, so every line "
     "after it is left out. Correct or delete this line."},
    {FindingKind::ends_before_first_entry,
     "The first line is not a channel and its two values, so ztprog reads nothing from the list. "
     "Delete a heading at the top, or correct the first line."},
    {FindingKind::ends_at_line,
     "The last line is not a channel and its two values. ztprog stops there; nothing comes "
     "after it, so nothing is lost."},
    {FindingKind::byte_order_mark,
     "The file begins with a byte-order mark, which some editors write before their text. "
     "ztprog passes over it; nothing to do."},
    {FindingKind::no_entries,
     "The list gives no channels, so ztprog writes a blank image. Add lines of a channel, a "
     "first value and a second value."},
}};

} // namespace

std::string_view explanation_of(FindingKind kind)
{
    // A negative kind would turn into a huge index here, so the one upper bound below covers both
    // ends.
    const auto index = static_cast<std::size_t>(kind);
    // A number past the table gives an empty view instead of a read beyond the array.
    return index < explanations.size() ? explanations[index].words : std::string_view();
}

// Tells whether row i holds the kind numbered i, with words, for the whole table. A kind inserted
// in the middle of the enumeration without its row here would shift the later rows by one, and
// each would explain its neighbour.
bool explanations_follow_the_kinds()
{
    for (std::size_t i = 0; i < explanations.size(); ++i) {
        // Rows left out at the end still compile: the array fills them with kind zero and no
        // words, and this refuses them. Rows 3 and 4 swapped fail at i = 3, where the kind's
        // number is 4.
        if (static_cast<std::size_t>(explanations[i].kind) != i || explanations[i].words.empty()) {
            return false;
        }
    }
    return true;
}

} // namespace zt::web
