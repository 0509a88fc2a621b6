// The kinds of check's findings, one table: each kind's stable name, its severity, what ztprog
// does with a line that has it (its outcome), check's message with its arguments in braces, the
// plain words a face may put beside it and a small list that gives it. check takes the severity
// and the message from here, the page its words, man/ztimage.1 its list of findings (a test
// holds the manual to the table), and the tests run every example through ztprog's conversion
// and through check and hold the row to what happens.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zt {

// How much a finding weighs, lightest first, so that the worst of several is the greatest.
enum class Severity : std::uint8_t { note, warning, error };

// "note", "warning", "error": as a diagnostic line names the severity.
std::string_view severity_name(Severity severity);

// What a finding is about, one kind for each diagnostic the check gives. A kind keeps its name
// when its message is reworded, so that a face can attach words of its own to it.
enum class FindingKind : std::uint8_t {
    cr_in_numbers,           // a CR among the numbers that stands before no LF
    channel_wraps,           // the channel number's digits wrap
    no_slot,                 // a channel that has no slot
    lengthens_image,         // a channel whose slot lies past the blank image
    channel_again,           // a channel given again, replacing an earlier entry
    value_wraps,             // a value's digits wrap
    not_whole_steps,         // a value that is no whole number of steps
    steps_out_of_range,      // a value whose step count its block cannot hold
    text_after_value,        // text stuck to the second value
    cr_in_remark,            // a CR in a remark, where it changes nothing
    ends_early_at_ctrl_z,    // a byte 26 with more text behind it
    ctrl_z_in_remark,        // a byte 26 in a remark, with nothing behind its line
    ends_early_at_blank,     // a blank line with more text behind it
    ends_early_at_line,      // a line that is no entry, with more text behind it
    ends_before_first_entry, // the first line is no entry, and nothing follows it
    ends_at_line,            // the last line is no entry, and begins like none
    byte_order_mark,         // the file begins with a byte-order mark
    no_entries,              // the list gives no entries
    ends_at_partial_entry,   // a line with a channel but too few numbers ends the list
    saved_as_unicode,        // the list is UTF-16 text
};
inline constexpr std::size_t finding_kind_count = 20;

// What ztprog does with the line a finding stands on (or with the list, for a finding about
// all of it).
enum class Outcome : std::uint8_t {
    programmed_as_written, // the entry is programmed as the line writes it
    programmed_otherwise,  // the entry is programmed, with another channel or value
    not_stored,            // the entry is read and counted, but its record is not stored
    channel_dropped,       // the list ends at this line, and the channel on it is dropped
    lines_not_read,        // the lines after this point are not read
    nothing_lost,          // the list ends at this line, which is no entry; nothing follows it
    nothing_programmed,    // no entry of the list is programmed
};

// One row of the table.
struct FindingKindRow {
    FindingKind kind;
    std::string_view name; // "no_slot": the kind's name as a face's data names it
    Severity severity;
    Outcome outcome;
    // check's words, with the finding's arguments in braces (see finding_message)
    std::string_view message;
    std::string_view advice;  // what to do, behind the outcome's words in the explanation
    std::string_view example; // a list that gives this finding ...
    std::uint64_t line;       // ... on this line
};

// The row of `kind`.
const FindingKindRow& finding_kind_row(FindingKind kind);

// How much a finding of `kind` weighs: its row's severity. Every finding is weighed by this one
// function, which stands in a file of its own (inspect/severity.cpp), so that a test can link
// another table of severities and see every face weigh findings by it.
Severity severity_of(FindingKind kind);

// "no_slot" for FindingKind::no_slot.
std::string_view finding_kind_name(FindingKind kind);

// What ztprog does, in the words a person reads beside a finding: one sentence per outcome.
std::string_view outcome_words(Outcome outcome);

// The plain words beside a finding of `kind`: its outcome's words, then its advice.
std::string explanation_of(FindingKind kind);

// What a finding's words name, as data, for a face that words it its own way: each field is
// set where the kind's message names it, and 0 elsewhere.
struct FindingArguments {
    std::int64_t channel = 0;        // the channel the line gives, or would give
    std::int64_t value = 0;          // a value as the line gives it
    std::int64_t read_back = 0;      // what that value is stored as
    std::int64_t steps = 0;          // its count of steps
    std::uint64_t lines = 0;         // the lines behind the end that are not read
    std::uint64_t replaced_line = 0; // the line whose entry this one replaces
    std::uint64_t slot_end = 0;      // where the channel's slot ends in the image
    std::int64_t base = 0;           // the value's field counts its steps from this

    bool operator==(const FindingArguments&) const = default;
};

// The words a message takes from check beside the numbers: each set where the kind's message
// names it.
struct FindingWords {
    std::string_view field{};  // {field}: "first value" or "second value"
    std::string_view why{};    // {why}: why the line is no entry
    std::string stuck{};       // {stuck}: the text stuck to the second value
    std::string lost{};        // {lost}: what is not read, as the kind's message says it
    std::string_view advice{}; // {advice}: how to save a list ztprog cannot read
};

// The message of a finding of `kind`: the row's words with {channel}, {value}, {read_back},
// {steps}, {replaced_line} and {slot_end} from `arguments`, {from_base} (" from BASE" for a
// value whose field has a base, else nothing), {field}, {why}, {stuck}, {lost} and {advice}
// from `words`, and the constants {step}, {blank_size} and {largest_steps}.
std::string finding_message(FindingKind kind, const FindingArguments& arguments,
                            const FindingWords& words = {});

// One diagnostic: where it stands, how much it weighs, what it is about and what it says.
struct Finding {
    std::uint64_t line = 0; // counted from 1; the line after the last for "no entries"
    Severity severity = Severity::note;
    FindingKind kind = FindingKind::no_entries;
    std::string message; // the words alone, without the file's name, the line or the severity
    FindingArguments arguments{};

    bool operator==(const Finding&) const = default;
};

} // namespace zt
