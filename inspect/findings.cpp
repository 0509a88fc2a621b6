/*
 * Keeps one constant row for each kind of finding and turns a kind into the words a user reads. A
 * row is found by using the kind's value as an index, so the rows must stand in the order of the
 * enum, which two compile-time checks enforce. finding_message takes the row's pattern and asks
 * argument_text for the text of each placeholder, drawn from the numbers and words that the caller
 * hands in. explanation_of needs no arguments: it joins the sentence for the row's outcome to the
 * row's advice. No state changes between calls, so they may come in any order.
 */
#include "inspect/findings.hpp"

#include "channels/channel_record.hpp"
#include "image/image_slots.hpp"

namespace zt {

namespace {

using enum FindingKind;
using enum Outcome;
constexpr Severity note = Severity::note;
constexpr Severity warning = Severity::warning;
constexpr Severity error = Severity::error;

// In the order of FindingKind, which the compiler holds it to below.
constexpr std::array<FindingKindRow, finding_kind_count> rows{{
    {cr_in_numbers, "cr_in_numbers", warning, programmed_otherwise,
     "a CR that does not stand before an LF does not end the line; the text on either side of "
     "it runs together",
     "A lone carriage return (CR) stands among the numbers, and the digits on both sides of it "
     "run together. Delete it, or save the list again with ordinary line ends.",
     "1 433125 14\r5000\n", 1},
    {channel_wraps, "channel_wraps", warning, programmed_otherwise,
     "the channel number's digits wrap: it reads as channel {channel}",
     "The channel number is too large: ztprog keeps only part of it, so this line lands on "
     "another channel. Write the channel you mean.",
     "65537 433125 145000\n", 1},
    {no_slot, "no_slot", error, not_stored,
     "channel {channel} has no slot; its record will not be stored",
     "The image has no place for this channel. Channels go from 1 to 2048; correct the channel "
     "number.",
     "0 433125 145000\n", 1},
    {lengthens_image, "lengthens_image", warning, programmed_as_written,
     "channel {channel} lengthens the image past {blank_size} bytes (its slot ends at byte "
     "{slot_end})",
     "This channel lies past the first 256, so the image grows longer than a blank one. Make "
     "sure your device holds that many channels; if it does not, use a lower channel.",
     "257 433125 145000\n", 1},
    {channel_again, "channel_again", warning, programmed_as_written,
     "channel {channel} is given again; this entry replaces the one on line {replaced_line}",
     "The same channel stands on an earlier line, and only this later line reaches the device. "
     "Delete the line you do not want, or give one of them another channel.",
     "1 433125 145000\n1 216000 0\n", 2},
    {value_wraps, "value_wraps", warning, programmed_otherwise,
     "the {field}'s digits wrap: it reads as {value}",
     "This value has too many digits: ztprog keeps only part of it. Check the value's digits.",
     "1 433125 4294967296\n", 1},
    {not_whole_steps, "not_whole_steps", note, programmed_otherwise,
     "the {field} {value} is not a whole number of steps of {step}{from_base}; it is "
     "truncated to {read_back}",
     "The device stores values in whole steps, and this value lies between two of them: it is "
     "cut to the value that check names. Write that value if the list is to say what the "
     "device holds.",
     "1 216124 145000\n", 1},
    {steps_out_of_range, "steps_out_of_range", warning, programmed_otherwise,
     "the {field} {value} is {steps} steps of {step}{from_base}, outside 0 to {largest_steps}; "
     "its block will read back as {read_back}",
     "This value is outside what its place in the record can hold, so the device reads back "
     "another value. Check the value: a digit too many or too few, or the two values swapped.",
     "1 216000 -125\n", 1},
    {text_after_value, "text_after_value", warning, programmed_as_written,
     "\"{stuck}\" follows the second value {value} with no blank between; ztprog ignores it",
     "Text is stuck to the second value with no blank between; ztprog takes the number and "
     "ignores the rest. Put a blank before the remark to make that plain.",
     "1 433125 145000kHz\n", 1},
    {cr_in_remark, "cr_in_remark", note, programmed_as_written,
     "a CR that does not stand before an LF is dropped from this line's remark, where it "
     "changes nothing",
     "A carriage return stands in the remark, which ztprog ignores; it may show that the list "
     "was saved by a program that writes line ends its own way.",
     "1 433125 145000 a\rb\n", 1},
    {ends_early_at_ctrl_z, "ends_early_at_ctrl_z", error, lines_not_read,
     "the list ends early at a byte 26 (Ctrl-Z); {lost} will not be read",
     "The list holds a byte 26, an old end-of-file mark, where ztprog stops. Delete the mark if "
     "what follows it belongs to the list.",
     "1 433125 145000\n\x1a\n2 216000 0\n", 2},
    {ctrl_z_in_remark, "ctrl_z_in_remark", note, programmed_as_written,
     "a byte 26 (Ctrl-Z) in this line's remark ends the list; what follows it on the line "
     "changes nothing",
     "A byte 26, an old end-of-file mark, stands in the last line's remark. ztprog stops there, "
     "but nothing follows it; nothing to do.",
     "1 433125 145000 a\x1a b\n", 1},
    {ends_early_at_blank, "ends_early_at_blank", error, lines_not_read,
     "the list ends early at this blank line; {lost} will not be read",
     "ztprog stops at the first blank line. Delete the blank line if the lines after it belong "
     "to the list.",
     "1 433125 145000\n\n2 216000 0\n", 2},
    {ends_early_at_line, "ends_early_at_line", error, lines_not_read,
     "the list ends early at this line: {why}; {lost} will not be read",
     "This line is not a channel and its two values, and ztprog stops at the first such line. "
     "Correct or delete this line.",
     "1 433125 145000\n; more\n2 216000 0\n", 2},
    {ends_before_first_entry, "ends_before_first_entry", warning, nothing_programmed,
     "this line ends the list before its first entry: {why}",
     "The first line is not a channel and its two values, and ztprog stops there. Delete a "
     "heading at the top, or correct the first line.",
     "channel first second\n", 1},
    {ends_at_line, "ends_at_line", note, nothing_lost, "the list ends at this line: {why}",
     "The last line is not a channel and its two values, as a heading or a remark on a line of "
     "its own is not. Nothing to do, unless it was meant as a channel.",
     "1 433125 145000\n; the end\n", 2},
    {byte_order_mark, "byte_order_mark", error, nothing_programmed, "{advice}",
     "The file begins with a byte-order mark, which some editors write before their text; "
     "ztprog cannot read past it, so the list ends at its first line. Save the list without it "
     "(ANSI, or UTF-8 without a byte-order mark).",
     "\xEF\xBB\xBF"
     "1 433125 145000\n",
     1},
    {no_entries, "no_entries", warning, nothing_programmed,
     "the list gives no entries; ztprog will write a blank image",
     "Add lines of a channel, a first value and a second value.", "", 1},
    {ends_at_partial_entry, "ends_at_partial_entry", error, channel_dropped,
     "the list ends early at this line: {why}; channel {channel} on it is not programmed{lost}",
     "This line gives a channel but not both of its values as numbers, so it is no entry. "
     "Write the missing value, or delete the line.",
     "1 433125 145000\n2 5\n", 2},
    {saved_as_unicode, "saved_as_unicode", error, nothing_programmed, "{advice}",
     "The list is saved as UTF-16 text (\"Unicode\" in Notepad), which ztprog cannot read. Save "
     "it as plain text: in Notepad, Save As with Encoding ANSI or UTF-8.",
     std::string_view("\xFF\xFE"
                      "1\0 \0"
                      "5\0 \0"
                      "5\0\n\0",
                      14),
     1},
}};

// Tells whether each row stands at the index equal to its kind and has a name, a message and
// advice. Swapping the first two rows, for example, puts channel_wraps, whose value is 1, at index
// 0 and gives false. The sample list is not looked at, and may be empty, as it is for no_entries.
constexpr bool rows_follow_the_kinds()
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (static_cast<std::size_t>(rows[i].kind) != i || rows[i].name.empty() ||
            rows[i].message.empty() || rows[i].advice.empty()) {
            return false;
        }
    }
    return true;
}
// Makes a misplaced row a build error; otherwise the lookup would quietly give one kind the words
// of another.
static_assert(rows_follow_the_kinds(), "one row for every kind of finding, in their order");
// saved_as_unicode is the last kind, with value 19, so the count is 20. A kind added behind it
// needs its row, a higher finding_kind_count and its own name in this check, all in the same
// change.
static_assert(static_cast<std::size_t>(FindingKind::saved_as_unicode) + 1 == finding_kind_count,
              "finding_kind_count counts the kinds");

} // namespace

// The names must stand in the order of Severity's values, 0 to 2, as the value is the index. The
// views refer to string literals and stay valid for the whole run.
std::string_view severity_name(Severity severity)
{
    static constexpr std::array<std::string_view, 3> names{"note", "warning", "error"};
    return names[static_cast<std::size_t>(severity)];
}

// The index is not checked, so `kind` must be one of the enumerators and not a number cast to the
// type. The reference stays valid for the whole run, since the rows are constants.
const FindingKindRow& finding_kind_row(FindingKind kind)
{
    return rows[static_cast<std::size_t>(kind)];
}

std::string_view finding_kind_name(FindingKind kind)
{
    return finding_kind_row(kind).name;
}

std::string_view outcome_words(Outcome outcome)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when an outcome is added. The bare names come from the `using enum` in the unnamed
    // namespace above.
    switch (outcome) {
    case programmed_as_written:
        return "ztprog programs this line as it is written.";
    case programmed_otherwise:
        return "ztprog programs this line, but the device gets another channel or value than "
               "the one written.";
    case not_stored:
        return "ztprog reads and counts this line, but leaves its record out of the image.";
    case channel_dropped:
        return "ztprog stops reading at this line, so the channel on it is not programmed.";
    case lines_not_read:
        return "ztprog stops reading here, so what follows never reaches the device.";
    case nothing_lost:
        return "ztprog stops reading at this line, which holds no channel; nothing comes after "
               "it, so nothing is lost.";
    // Leaves the switch for the return below it, which also gives the function a result on every
    // path.
    case nothing_programmed:
        break;
    }
    return "ztprog programs no channel from this list and writes a blank image.";
}

namespace {

// The text of placeholder `name` (without its braces).
std::string argument_text(std::string_view name, const FindingArguments& a, const FindingWords& w)
{
    // The keys are the names that the patterns put between braces, so renaming one means changing
    // both places. The last two are constants of the record format and come from no argument. A
    // negative number keeps its sign: a second value of -125 is -1 steps of 125.
    const std::array<std::pair<std::string_view, std::int64_t>, 8> numbers{{
        {"channel", a.channel},
        {"value", a.value},
        {"read_back", a.read_back},
        {"steps", a.steps},
        {"replaced_line", static_cast<std::int64_t>(a.replaced_line)},
        {"slot_end", static_cast<std::int64_t>(a.slot_end)},
        {"step", step_size},
        {"largest_steps", largest_step_count},
    }};
    for (const auto& [key, number] : numbers) {
        if (name == key) {
            return std::to_string(number);
        }
    }
    if (name == "blank_size") {
        return std::to_string(blank_image_size);
    }
    if (name == "from_base") {
        // The leading blank belongs to this piece, because the patterns write {step}{from_base}
        // with nothing between them. A base of 216000 gives "steps of 125 from 216000"; a base of
        // 0 adds nothing, so no stray blank is left before the punctuation.
        return a.base == 0 ? std::string() : " from " + std::to_string(a.base);
    }
    // These go in exactly as the caller words them. `lost` follows a blank in the patterns for a
    // list that ends early, but is joined straight to "programmed" in ends_at_partial_entry, so
    // any separator there must be part of the word. `advice` is the caller's text, not the row's
    // advice, and makes up the whole message for byte_order_mark and saved_as_unicode.
    const std::array<std::pair<std::string_view, std::string_view>, 5> words{{
        {"field", w.field},
        {"why", w.why},
        {"stuck", w.stuck},
        {"lost", w.lost},
        {"advice", w.advice},
    }};
    for (const auto& [key, text] : words) {
        if (name == key) {
            return std::string(text);
        }
    }
    return "{" + std::string(name) + "}"; // no argument of that name: left as it stands
}

} // namespace

// Goes through the pattern once, copying plain text and replacing each {name}. Text put in is not
// searched again, so braces in a remark quoted from the list come out unchanged. For no_slot and
// channel 0 the result begins "channel 0 has no slot".
std::string finding_message(FindingKind kind, const FindingArguments& arguments,
                            const FindingWords& words)
{
    const std::string_view pattern = finding_kind_row(kind).message;
    std::string text;
    for (std::size_t at = 0; at < pattern.size();) {
        const std::size_t open = pattern.find('{', at);
        // When no '{' is left, `open` is npos, and a search from npos finds nothing either, so the
        // test below covers both cases.
        const std::size_t close = pattern.find('}', open);
        // Copies what remains and stops. This is the normal end of a pattern that closes with
        // plain text, and it also keeps a '{' without its '}' as it stands.
        if (open == std::string_view::npos || close == std::string_view::npos) {
            text += pattern.substr(at);
            break;
        }
        // The piece is empty when a placeholder comes first or directly follows another, as
        // {from_base} follows {step}.
        text += pattern.substr(at, open - at);
        text += argument_text(pattern.substr(open + 1, close - open - 1), arguments, words);
        // Steps past the '}'. When that was the last character, `at` equals the pattern's size and
        // the loop ends.
        at = close + 1;
    }
    return text;
}

// The advice is joined as it stands, without going through finding_message, so a placeholder
// written into a row's advice would reach the user with its braces. For no_slot the result is the
// sentence about a record left out of the image, a blank, and then the advice on channels 1 to
// 2048.
std::string explanation_of(FindingKind kind)
{
    const FindingKindRow& row = finding_kind_row(kind);
    return std::string(outcome_words(row.outcome)) + ' ' + std::string(row.advice);
}

} // namespace zt
