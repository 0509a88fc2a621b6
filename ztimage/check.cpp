#include "ztimage/check.hpp"

#include "channels/channel_list_reader.hpp"
#include "channels/channel_record.hpp"
#include "image/image_slots.hpp"
#include "ztimage/text.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <string>

namespace zt {

namespace {

enum class Severity : std::uint8_t { error, warning, note };

constexpr char ctrl_z_byte = 26;
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// White space, for the question whether anything follows the end of the list: what the reader
// passes over, the CR it drops, and the byte 26 that old editors leave at the end of a file.
constexpr bool is_white(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' ||
           c == ctrl_z_byte;
}

constexpr bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// What stands behind the point where the reader stopped: first the rest of the line that ended
// the list, then the lines after it.
struct TextAfterEnd {
    bool begins_with_byte_order_mark = false;
    bool ctrl_z_on_line = false;     // a byte 26 stands in the rest of the line
    bool text_after_ctrl_z = false;  // more than white space follows it on its line
    bool digit_after_ctrl_z = false; // the first character behind it, CRs passed over, is a digit
    std::uint64_t lines = 0;         // the lines after the line, a last one without LF included
    bool has_text = false;           // any of them holds more than white space
    bool cut_short = false;          // a bound was reached before the end: there is more
    int error = 0;
};

// Reads what the reader left behind the end of the list, within the bounds.
class AfterEndScan {
public:
    // Reads in blocks of `block`'s size; only the bytes read into it are looked at.
    TextAfterEnd run(ChannelListReader& reader, std::span<char> block)
    {
        std::uint64_t bytes = 0;
        for (;;) {
            const ReadResult got = reader.read_rest(block);
            if (got.size == 0) {
                result_.error = got.error;
                break;
            }
            const std::string_view text(block.data(), got.size);
            take_byte_order_mark(text);
            take(text);
            bytes += got.size;
            if (lfs_ > unread_line_bound || bytes > unread_byte_bound) {
                result_.cut_short = true;
                break;
            }
        }
        result_.begins_with_byte_order_mark = mark_matched_ == byte_order_mark.size();
        // A last line without LF counts, unless a bound cut it short; past the line bound, the
        // count is the bound.
        const std::uint64_t lines = lfs_ + (partial_line_ && !result_.cut_short ? 1 : 0);
        result_.cut_short = result_.cut_short || lines > unread_line_bound;
        result_.lines = std::min(lines, unread_line_bound);
        return result_;
    }

private:
    // Follows the byte-order mark at the start across blocks of any size.
    void take_byte_order_mark(std::string_view text)
    {
        for (std::size_t i = 0; i < text.size() && mark_matched_ < byte_order_mark.size(); ++i) {
            if (text[i] != byte_order_mark[mark_matched_]) {
                mark_matched_ = no_mark;
                return;
            }
            ++mark_matched_;
        }
    }
    void take(std::string_view text)
    {
        const std::size_t rest = past_line_ ? 0 : take_on_line(text);
        for (std::size_t i = rest; i < text.size(); ++i) {
            if (result_.has_text) { // only the line ends are left to count
                const auto* lf =
                    static_cast<const char*>(std::memchr(text.data() + i, '\n', text.size() - i));
                partial_line_ = true;
                if (lf == nullptr) {
                    return;
                }
                i = static_cast<std::size_t>(lf - text.data());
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
            if (!seen_after_ctrl_z_ && text[i] != '\r') {
                seen_after_ctrl_z_ = true;
                result_.digit_after_ctrl_z = text[i] >= '0' && text[i] <= '9';
            }
            result_.text_after_ctrl_z = !is_white(text[i]);
        }
        past_line_ = lf != text.size();
        return past_line_ ? lf + 1 : text.size();
    }

    static constexpr std::size_t no_mark = std::string_view::npos;

    std::size_t mark_matched_ = 0; // the bytes of the mark matched so far; no_mark when none
    bool past_line_ = false;
    bool seen_after_ctrl_z_ = false;
    bool partial_line_ = false;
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
        if (c != '\r') {
            text += c;
        }
    }
    if (text.size() > shown) {
        text.resize(shown);
        text += "...";
    }
    return text;
}

class ListCheck {
public:
    ListCheck(std::string_view name, BufferedWriter& out, const CheckBufferSizes& sizes)
        : name_(name), out_(out), reader_(sizes.list),
          after_end_size_(std::max<std::size_t>(sizes.after_end, 1)),
          after_end_block_(new char[after_end_size_])
    {
    }

    CheckOutcome run(ByteSource& source);

private:
    void report(std::uint64_t line, Severity severity, const std::string& message);
    void check_entry(const ListLine& line);
    void check_channel(const ListLine& line);
    void check_value(const ValueField& field, std::size_t index, std::int32_t value,
                     const ListLine& line);
    void check_remark(const ListLine& line);
    void check_end(const ListEnding& ending);
    void check_ctrl_z(const TextAfterEnd& after, std::uint64_t line);
    void check_ending_line(const ListEnding& ending, const TextAfterEnd& after);

    std::string_view name_;
    BufferedWriter& out_;
    ChannelListReader reader_;
    std::size_t after_end_size_;
    std::unique_ptr<char[]> after_end_block_; // for the scan behind the end of the list
    CheckOutcome outcome_;
    bool no_entries_told_ = false;
    std::uint64_t last_entry_line_ = 0;
    bool last_remark_empty_ = true;
    std::array<std::uint64_t, highest_channel + 1> given_on_line_{};
};

CheckOutcome ListCheck::run(ByteSource& source)
{
    reader_.open(source);
    while (const auto line = reader_.next_entry()) {
        check_entry(*line);
    }
    const ListEnding& ending = reader_.ending();
    if (ending.reason == ListEnd::read_error) {
        outcome_.read_error = ending.error;
    } else {
        check_end(ending);
    }
    reader_.close();
    if (outcome_.read_error != 0) {
        return outcome_;
    }
    const CheckCounts& counts = outcome_.counts;
    out_.put_line(std::to_string(counts.entries) + " entries, " + std::to_string(counts.errors) +
                  " errors, " + std::to_string(counts.warnings) + " warnings");
    return outcome_;
}

void ListCheck::report(std::uint64_t line, Severity severity, const std::string& message)
{
    static constexpr std::array<std::string_view, 3> names{"error", "warning", "note"};
    out_.put(name_);
    out_.put(":");
    out_.put_number(line);
    out_.put(": ");
    out_.put(names[static_cast<std::size_t>(severity)]);
    out_.put(": ");
    out_.put_line(message);
    if (severity == Severity::error) {
        ++outcome_.counts.errors;
    } else if (severity == Severity::warning) {
        ++outcome_.counts.warnings;
    }
}

void ListCheck::check_entry(const ListLine& line)
{
    ++outcome_.counts.entries;
    if (line.stray_cr == StrayCr::in_numbers) {
        report(line.number, Severity::warning,
               "a CR that does not stand before an LF does not end the line; the text on either "
               "side of it runs together");
    }
    check_channel(line);
    check_value(first_value_field, 1, line.entry.first_value, line);
    check_value(second_value_field, 2, line.entry.second_value, line);
    check_remark(line);
    last_entry_line_ = line.number;
    last_remark_empty_ = line.remark.empty();
}

void ListCheck::check_channel(const ListLine& line)
{
    const std::int16_t channel = line.entry.channel;
    const std::string named = "channel " + std::to_string(channel);
    if (line.number_wrapped(0)) {
        report(line.number, Severity::warning,
               "the channel number's digits wrap: it reads as " + named);
    }
    if (!has_slot(channel)) {
        report(line.number, Severity::error, named + " has no slot; its record will not be stored");
        return;
    }
    if (const std::size_t length = image_length_for(channel); length > blank_image_size) {
        report(line.number, Severity::warning,
               named + " lengthens the image past " + std::to_string(blank_image_size) +
                   " bytes (its slot ends at byte " + std::to_string(length) + ")");
    }
    std::uint64_t& given_on = given_on_line_[static_cast<std::size_t>(channel)];
    if (given_on != 0) {
        report(line.number, Severity::warning,
               named + " is given again; this entry replaces the one on line " +
                   std::to_string(given_on));
    }
    given_on = line.number;
}

// `index` is the value's place in its entry.
void ListCheck::check_value(const ValueField& field, std::size_t index, std::int32_t value,
                            const ListLine& line)
{
    const std::string name(field.name);
    if (line.number_wrapped(index)) {
        report(line.number, Severity::warning,
               "the " + name + "'s digits wrap: it reads as " + std::to_string(value));
    }
    const std::int32_t read = read_back(field, value);
    if (read == value) {
        return;
    }
    const std::string named = "the " + name + " " + std::to_string(value);
    const std::string steps_of =
        " steps of " + std::to_string(step_size) +
        (field.base == 0 ? std::string() : " from " + std::to_string(field.base));
    const std::int64_t steps = steps_from_base(field, value);
    if (steps >= 0 && steps <= largest_step_count) {
        report(line.number, Severity::note,
               named + " is not a whole number of" + steps_of + "; it is truncated to " +
                   std::to_string(read));
        return;
    }
    report(line.number, Severity::warning,
           named + " is " + std::to_string(steps) + steps_of + ", outside 0 to " +
               std::to_string(largest_step_count) + "; its block will read back as " +
               std::to_string(read));
}

// ztprog ignores the remark; what stands there matters only when it is no remark at all.
void ListCheck::check_remark(const ListLine& line)
{
    if (const std::string stuck = stuck_text(line.remark); !stuck.empty()) {
        report(line.number, Severity::warning,
               "\"" + stuck + "\" follows the second value " +
                   std::to_string(line.entry.second_value) +
                   " with no blank between; ztprog ignores it");
    }
    if (line.stray_cr == StrayCr::in_remark) {
        report(line.number, Severity::note,
               "a CR that does not stand before an LF is dropped from this line's remark, where "
               "it changes nothing");
    }
}

void ListCheck::check_end(const ListEnding& ending)
{
    if (ending.reason != ListEnd::end_of_file) {
        // The byte 26 that ended the text may stand on the rest of the ending line, further on
        // than the reader looked: the scan behind the end looks for it there.
        const TextAfterEnd after =
            AfterEndScan().run(reader_, {after_end_block_.get(), after_end_size_});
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
        if (ending.reason != ListEnd::ctrl_z) {
            check_ending_line(ending, ctrl_z_line == ending.line ? TextAfterEnd{} : after);
            // Some editors begin a UTF-8 file with a byte-order mark, which hides before the
            // first number where no one sees it.
            if (ending.offset == 0 && after.begins_with_byte_order_mark) {
                report(ending.line, Severity::note,
                       "the file begins with a byte-order mark (EF BB BF), which is no number; "
                       "save the list without it");
            }
        }
    }
    if (outcome_.counts.entries == 0 && !no_entries_told_) {
        report(ending.line, Severity::warning,
               "the list gives no entries; ztprog will write a blank image");
    }
}

// The byte 26 on `line` ended the text.
void ListCheck::check_ctrl_z(const TextAfterEnd& after, std::uint64_t line)
{
    // Behind the third number of an entry, where it begins the remark or stands in it, a 26
    // changes nothing on its own line: ztprog ignores the rest of that line anyway.
    if (line == last_entry_line_ && (!last_remark_empty_ || !after.digit_after_ctrl_z)) {
        if (after.has_text) {
            report(line, Severity::error,
                   "the list ends early at a byte 26 (Ctrl-Z); " + lines_lost(after) +
                       " will not be read");
        } else if (after.text_after_ctrl_z) {
            report(line, Severity::note,
                   "a byte 26 (Ctrl-Z) in this line's remark ends the list; what follows it on "
                   "the line changes nothing");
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
    report(line, Severity::error,
           "the list ends early at a byte 26 (Ctrl-Z); " + lost + " will not be read");
}

// The list ended at a line that is no entry; `after` is what follows that line.
void ListCheck::check_ending_line(const ListEnding& ending, const TextAfterEnd& after)
{
    const std::string lost = lines_lost(after) + " will not be read";
    if (ending.reason == ListEnd::blank_line) {
        if (after.has_text) {
            report(ending.line, Severity::error, "the list ends early at this blank line; " + lost);
        }
        return;
    }
    const std::string why(why_no_entry(ending.reason));
    if (after.has_text) {
        report(ending.line, Severity::error,
               "the list ends early at this line: " + why + "; " + lost);
    } else if (outcome_.counts.entries == 0) {
        report(ending.line, Severity::warning,
               "this line ends the list before its first entry: " + why);
        no_entries_told_ = true;
    } else {
        report(ending.line, Severity::note, "the list ends at this line: " + why);
    }
}

} // namespace

CheckOutcome check_list(ByteSource& list, std::string_view name, BufferedWriter& report,
                        const CheckBufferSizes& sizes)
{
    ListCheck check(name, report, sizes);
    return check.run(list);
}

} // namespace zt
