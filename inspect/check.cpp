#include "inspect/check.hpp"

#include "channels/channel_list_reader.hpp"
#include "channels/channel_record.hpp"
#include "channels/list_end.hpp"
#include "image/image_slots.hpp"
#include "inspect/count_words.hpp"
#include "platform/buffer_sizes.hpp"
#include "platform/text_bytes.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <string>

namespace zt {

// What stands behind the point where the reader stopped: first the rest of the line that ended
// the list, then the lines after it. How the list ends is the decision of channels/list_end;
// the rest is check's own: the lines not read, and what a byte 26 on the ending line keeps from
// being read.
struct TextAfterEnd {
    EndOfList end;                   // the decision
    bool ctrl_z_on_line = false;     // a byte 26 stands in the rest of the line
    bool text_after_ctrl_z = false;  // more than white space follows it on its line
    bool digit_after_ctrl_z = false; // the first character behind it, CRs passed over, is a digit
    // The lines after the line, a last one without LF included: up to a byte 26 behind the
    // line, which ends the list's text, or all of them behind a byte 26 on the line.
    std::uint64_t lines = 0;
    bool has_text = false;  // any of them holds more than white space
    bool cut_short = false; // a bound was reached before the end: there is more
    int error = 0;
    std::uint64_t looked_at = 0; // the bytes the scan looked at, for the tests of its cost
};

namespace {

constexpr char ctrl_z_byte = text_bytes::end_of_text;

// White space, for the question whether anything follows the end of the list: what the reader
// passes over, the CR it drops, and the byte 26 that old editors leave at the end of a file.
constexpr bool is_white(char c)
{
    return text_bytes::is_white(c) || c == ctrl_z_byte;
}

using text_bytes::is_blank;

// Reads what the reader left behind the end of the list, within the bounds.
class AfterEndScan {
public:
    explicit AfterEndScan(const ListEnding& ending) : decision_(ending) {}

    // Reads in blocks of `block`'s size; only the bytes read into it are looked at.
    TextAfterEnd run(ChannelListReader& reader, std::span<char> block)
    {
        std::uint64_t bytes = 0;
        while (!ended_) {
            const ReadResult got = reader.read_rest(block);
            if (got.size == 0) {
                result_.error = got.error;
                break;
            }
            const std::string_view text(block.data(), got.size);
            decision_.take(text);
            take(text);
            bytes += got.size;
            if (lfs_ > unread_line_bound || bytes > unread_byte_bound) {
                result_.cut_short = true;
                break;
            }
        }
        result_.end = decision_.end();
        // A last line without LF counts, unless a bound cut it short; past the line bound, the
        // count is the bound.
        const std::uint64_t lines = lfs_ + (partial_line_ && !result_.cut_short ? 1 : 0);
        result_.cut_short = result_.cut_short || lines > unread_line_bound;
        result_.lines = std::min(lines, unread_line_bound);
        return result_;
    }

private:
    void take(std::string_view text)
    {
        const std::size_t rest = past_line_ ? 0 : take_on_line(text);
        if (past_line_ && !result_.ctrl_z_on_line) { // a byte 26 here ends the list's text
            const std::size_t z = text.find(ctrl_z_byte, rest);
            ended_ = z != std::string_view::npos;
            text = text.substr(0, ended_ ? z : text.size());
        }
        for (std::size_t i = rest; i < text.size(); ++i) {
            ++result_.looked_at;
            if (result_.has_text) { // only the line ends are left to count
                const auto* lf =
                    static_cast<const char*>(std::memchr(text.data() + i, '\n', text.size() - i));
                partial_line_ = true;
                if (lf == nullptr) {
                    result_.looked_at += text.size() - i - 1;
                    return;
                }
                const auto at = static_cast<std::size_t>(lf - text.data());
                result_.looked_at += at - i;
                i = at;
            }
            const char c = text[i];
            partial_line_ = c != '\n';
            lfs_ += c == '\n' ? 1u : 0u;
            result_.has_text = result_.has_text || !is_white(c);
        }
    }
    // The part of `text` that belongs to the line the list ended on; gives how much that is.
    std::size_t take_on_line(std::string_view text)
    {
        const std::size_t lf = std::min(text.find('\n'), text.size());
        std::size_t i = 0;
        if (!result_.ctrl_z_on_line) { // the byte 26 that ended the text, if on this line
            i = std::min(text.find(ctrl_z_byte), lf);
            result_.ctrl_z_on_line = i != lf;
            i += result_.ctrl_z_on_line ? 1 : 0;
        }
        for (; result_.ctrl_z_on_line && i < lf && !result_.text_after_ctrl_z; ++i) {
            if (!seen_after_ctrl_z_ && text[i] != text_bytes::carriage_return) {
                seen_after_ctrl_z_ = true;
                result_.digit_after_ctrl_z = text_bytes::is_digit(text[i]);
            }
            result_.text_after_ctrl_z = !is_white(text[i]);
        }
        result_.looked_at += lf;
        past_line_ = lf != text.size();
        return past_line_ ? lf + 1 : text.size();
    }

    EndOfListScan decision_;
    bool past_line_ = false;
    bool seen_after_ctrl_z_ = false;
    bool partial_line_ = false;
    bool ended_ = false; // a byte 26 behind the line ended the list's text
    std::uint64_t lfs_ = 0;
    TextAfterEnd result_;
};

std::string_view why_no_entry(ListEnd reason)
{
    switch (reason) {
    case ListEnd::sign_without_digit:
        return "a sign with no digit behind it";
    case ListEnd::too_few_numbers:
        return "fewer than three numbers";
    default:
        break;
    }
    return "not a number where one must begin";
}

std::string lines_lost(const TextAfterEnd& after)
{
    return (after.cut_short ? "more than " : "") + count_of(after.lines, "line") + " after it";
}

// The text stuck to a number with no blank between, up to the next blank, CRs dropped.
std::string stuck_text(std::string_view remark)
{
    constexpr std::size_t shown = 20;
    std::string text;
    for (const char c : remark) {
        if (is_blank(c) || text.size() > shown) {
            break;
        }
        if (c != text_bytes::carriage_return) {
            text += c;
        }
    }
    if (text.size() > shown) {
        text.resize(shown);
        text += "...";
    }
    return text;
}

// `index` is the value's place in its entry.
void check_value(const ValueField& field, std::size_t index, std::int32_t value,
                 const ListLine& line, const FindingHandler& found)
{
    const FindingWords words{.field = field.name};
    if (line.number_wrapped(index)) {
        found(finding_of(line.number, FindingKind::value_wraps,
                         {.channel = line.entry.channel, .value = value}, words));
    }
    const std::int32_t read = read_back(field, value);
    if (read == value) {
        return;
    }
    const std::int64_t steps = steps_from_base(field, value);
    const FindingArguments arguments{.channel = line.entry.channel,
                                     .value = value,
                                     .read_back = read,
                                     .steps = steps,
                                     .base = field.base};
    found(finding_of(line.number,
                     steps >= 0 && steps <= largest_step_count ? FindingKind::not_whole_steps
                                                               : FindingKind::steps_out_of_range,
                     arguments, words));
}

// ztprog ignores the remark; what stands there matters only when it is no remark at all.
void check_remark(const ListLine& line, const FindingHandler& found)
{
    if (std::string stuck = stuck_text(line.remark); !stuck.empty()) {
        found(finding_of(line.number, FindingKind::text_after_value,
                         {.channel = line.entry.channel, .value = line.entry.second_value},
                         {.stuck = std::move(stuck)}));
    }
    if (line.stray_cr == StrayCr::in_remark) {
        found(finding_of(line.number, FindingKind::cr_in_remark, {.channel = line.entry.channel}));
    }
}

} // namespace

// Every finding weighs what its kind's row says, and says it in the row's words.
Finding finding_of(std::uint64_t line, FindingKind kind, const FindingArguments& arguments,
                   const FindingWords& words)
{
    return {line, finding_kind_row(kind).severity, kind, finding_message(kind, arguments, words),
            arguments};
}

void check_line_head(const ListLine& line, const FindingHandler& found)
{
    const std::int16_t channel = line.entry.channel;
    const FindingArguments of_channel{.channel = channel};
    if (line.stray_cr == StrayCr::in_numbers) {
        found(finding_of(line.number, FindingKind::cr_in_numbers, of_channel));
    }
    if (line.number_wrapped(0)) {
        found(finding_of(line.number, FindingKind::channel_wraps, of_channel));
    }
    if (!has_slot(channel)) {
        found(finding_of(line.number, FindingKind::no_slot, of_channel));
    } else if (const std::size_t length = image_length_for(channel); length > blank_image_size) {
        found(finding_of(line.number, FindingKind::lengthens_image,
                         {.channel = channel, .slot_end = length}));
    }
}

void check_line_tail(const ListLine& line, const FindingHandler& found)
{
    check_value(first_value_field, 1, line.entry.first_value, line, found);
    check_value(second_value_field, 2, line.entry.second_value, line, found);
    check_remark(line, found);
}

std::uint64_t ChannelsGiven::give(std::int16_t channel, std::uint64_t line)
{
    if (!has_slot(channel)) {
        return 0;
    }
    std::uint64_t& given_on = given_on_line_[static_cast<std::size_t>(channel)];
    const std::uint64_t before = given_on;
    given_on = line;
    return before;
}

Finding channel_again_finding(std::uint64_t line, std::int16_t channel, std::uint64_t replaced_line)
{
    return finding_of(line, FindingKind::channel_again,
                      {.channel = channel, .replaced_line = replaced_line});
}

ListCheck::ListCheck(const FindingHandler& found, std::size_t after_end_block)
    : found_(found), after_end_size_(std::max<std::size_t>(after_end_block, 1))
{
}

void ListCheck::tell(const Finding& finding)
{
    found_(finding);
    if (finding.severity == Severity::error) {
        ++outcome_.counts.errors;
    } else if (finding.severity == Severity::warning) {
        ++outcome_.counts.warnings;
    }
}

void ListCheck::report(std::uint64_t line, FindingKind kind, const FindingArguments& arguments,
                       const FindingWords& words)
{
    tell(finding_of(line, kind, arguments, words));
}

void ListCheck::check_entry(const ListLine& line)
{
    const auto told = [this](const Finding& finding) { tell(finding); };
    check_line_head(line, told);
    if (const std::uint64_t replaced = channels_.give(line.entry.channel, line.number);
        replaced != 0) {
        tell(channel_again_finding(line.number, line.entry.channel, replaced));
    }
    check_line_tail(line, told);
    take_entries(outcome_.counts.entries + 1, line.number, line.remark.empty());
}

void ListCheck::take_entries(std::uint64_t entries, std::uint64_t last_line, bool last_remark_empty)
{
    outcome_.counts.entries = entries;
    last_entry_line_ = last_line;
    last_remark_empty_ = last_remark_empty;
}

void ListCheck::check_end(ChannelListReader& reader, const ListEnding& ending)
{
    if (ending.reason == ListEnd::read_error) {
        outcome_.read_error = ending.error;
        return;
    }
    if (ending.reason != ListEnd::end_of_file) {
        // The byte 26 that ended the text may stand on the rest of the ending line, further on
        // than the reader looked: the scan behind the end looks for it there.
        const auto block = std::make_unique<char[]>(after_end_size_);
        const TextAfterEnd after = AfterEndScan(ending).run(reader, {block.get(), after_end_size_});
        outcome_.looked_at_after_end = after.looked_at;
        if (after.error != 0) {
            outcome_.read_error = after.error;
            return;
        }
        const std::uint64_t ctrl_z_line = ending.ctrl_z_line != 0 ? ending.ctrl_z_line
                                          : after.ctrl_z_on_line  ? ending.line
                                                                  : 0;
        if (ctrl_z_line != 0) {
            check_ctrl_z(after, ctrl_z_line);
        }
        if (after.end.at_a_line()) {
            check_ending_line(after);
            check_encoding(after.end);
        }
    }
    if (outcome_.counts.entries == 0 && !no_entries_told_) {
        report(ending.line, FindingKind::no_entries);
    }
}

// A list that ends at its first line because it was saved in a form ztprog cannot read: the
// words ztprog writes of it.
void ListCheck::check_encoding(const EndOfList& end)
{
    if (end.early_end_line() != 1 || end.encoding == ListEncoding::plain) {
        return;
    }
    report(1,
           end.encoding == ListEncoding::utf16 ? FindingKind::saved_as_unicode
                                               : FindingKind::byte_order_mark,
           {}, {.advice = encoding_advice(end.encoding)});
}

// The byte 26 on `line` ended the text.
void ListCheck::check_ctrl_z(const TextAfterEnd& after, std::uint64_t line)
{
    const FindingArguments lines{.lines = after.lines};
    // Behind the third number of an entry, where it begins the remark or stands in it, a 26
    // changes nothing on its own line: ztprog ignores the rest of that line anyway.
    if (line == last_entry_line_ && (!last_remark_empty_ || !after.digit_after_ctrl_z)) {
        if (after.has_text) {
            report(line, FindingKind::ends_early_at_ctrl_z, lines, {.lost = lines_lost(after)});
        } else if (after.text_after_ctrl_z) {
            report(line, FindingKind::ctrl_z_in_remark);
        }
        return;
    }
    if (!after.text_after_ctrl_z && !after.has_text) {
        return;
    }
    std::string lost = lines_lost(after);
    if (after.text_after_ctrl_z) {
        lost = after.lines == 0 && !after.cut_short ? "the rest of this line"
                                                    : "the rest of this line and " + lost;
    }
    report(line, FindingKind::ends_early_at_ctrl_z, lines, {.lost = lost});
}

// The list ended at a line that is no entry; `after` holds the decision and what follows that
// line. A line with a channel on it is an error wherever it stands: that channel is dropped.
void ListCheck::check_ending_line(const TextAfterEnd& after)
{
    const EndOfList& end = after.end;
    const ListEnding& ending = end.ending;
    const FindingArguments lines{.lines = after.lines};
    if (ending.reason == ListEnd::blank_line) {
        if (end.text_behind) {
            report(ending.line, FindingKind::ends_early_at_blank, lines,
                   {.lost = lines_lost(after)});
        }
        return;
    }
    const std::string_view why = why_no_entry(ending.reason);
    if (end.drops_channel()) {
        report(ending.line, FindingKind::ends_at_partial_entry,
               {.channel = ending.channel, .lines = end.text_behind ? after.lines : 0},
               {.why = why,
                .lost = end.text_behind ? "; " + lines_lost(after) + " will not be read"
                                        : std::string()});
    } else if (end.text_behind) {
        report(ending.line, FindingKind::ends_early_at_line, lines,
               {.why = why, .lost = lines_lost(after)});
    } else if (outcome_.counts.entries == 0) {
        report(ending.line, FindingKind::ends_before_first_entry, {}, {.why = why});
        no_entries_told_ = true;
    } else {
        report(ending.line, FindingKind::ends_at_line, {}, {.why = why});
    }
}

CheckOutcome check_list(ByteSource& list, const FindingHandler& found,
                        const CheckBufferSizes& sizes)
{
    ChannelListReader reader(sizes.list);
    ListCheck check(found, sizes.after_end);
    reader.open(list);
    while (const auto line = reader.next_entry()) {
        check.check_entry(*line);
    }
    check.check_end(reader, reader.ending());
    reader.close();
    return check.outcome();
}

} // namespace zt
