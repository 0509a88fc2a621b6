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
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace zt {

// What stands behind the point where the reader stopped: first the rest of the line that ended
// the list, then the lines after it. How the list ends is the decision of channels/list_end;
// the rest is check's own: the lines not read, and what a byte 26 on the ending line keeps from
// being read.
struct TextAfterEnd {
    EndOfList end; // the decision
    // The line of the byte 26 whose text check tells: the one on the ending line, or one behind
    // a blank ending line with nothing but white space between; else 0.
    std::uint64_t ctrl_z_line = 0;
    bool ctrl_z_on_line = false;     // a byte 26 stands in the rest of the line
    bool text_after_ctrl_z = false;  // more than white space follows it on its line
    bool digit_after_ctrl_z = false; // the first character behind it, CRs passed over, is a digit
    // The lines after the line, a last one without LF included unless it holds nothing but bytes
    // 26 (the end mark of a file): up to a byte 26 behind the line, which ends the list's text,
    // or all of them behind a byte 26 on the line. Behind a blank ending line a byte 26 with
    // nothing but white space before it is taken as on its line: then "the line" is the byte
    // 26's, and these are the lines after it. For a list saved as UTF-16, the lines as an editor
    // shows them: see Utf16Lines.
    std::uint64_t lines = 0;
    bool has_text = false; // any of them holds more than white space
    // Anything but white space stands after the ending line: the decision's, or for a list saved
    // as UTF-16 a 16-bit unit that is not white space.
    bool text_behind = false;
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

// The lines of a list saved as UTF-16 behind its first line, counted as an editor shows them: in
// 16-bit units, each at an even offset of the file, whose byte order the first line's LF shows
// (0A 00 at an even offset, or 00 0A at an odd one). The unit 000A ends a line, and a last line
// without it counts when it holds a unit other than 001A. A byte 0A or 1A within another unit
// is no line end and no end of the text. Fed the bytes from the first byte 0A of the first line
// on, with the byte before it.
class Utf16Lines {
public:
    Utf16Lines(std::uint64_t offset, unsigned char before)
        : big_endian_(offset % 2 != 0), odd_(big_endian_), first_(before)
    {
    }

    void take(std::string_view bytes)
    {
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            odd_ = !odd_;
            if (odd_) {
                first_ = byte;
            } else {
                take_unit(big_endian_ ? (unsigned{first_} << 8 | byte)
                                      : (unsigned{byte} << 8 | first_));
            }
        }
    }
    [[nodiscard]] std::uint64_t line_ends() const { return line_ends_; } // after the first line
    [[nodiscard]] bool partial() const { return partial_; } // a last line without its line end
    [[nodiscard]] bool has_text() const { return has_text_; }

private:
    void take_unit(unsigned unit)
    {
        if (unit == text_bytes::line_feed) {
            line_ends_ += on_first_line_ ? 0 : 1;
            on_first_line_ = false;
            partial_ = false;
            return;
        }
        if (on_first_line_) {
            return;
        }
        partial_ = partial_ || unit != ctrl_z_byte;
        has_text_ = has_text_ || unit >= 0x80 || !is_white(static_cast<char>(unit));
    }

    bool big_endian_;
    bool odd_; // the last byte taken began a unit
    unsigned char first_;
    bool on_first_line_ = true;
    bool partial_ = false;
    bool has_text_ = false;
    std::uint64_t line_ends_ = 0;
};

// Reads what the reader left behind the end of the list, within the bounds.
class AfterEndScan {
public:
    explicit AfterEndScan(const ListEnding& ending)
        : decision_(ending), ending_(ending), offset_(ending.offset)
    {
    }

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
            if (line_ends() > unread_line_bound || bytes > unread_byte_bound) {
                result_.cut_short = true;
                break;
            }
        }
        result_.end = decision_.end();
        result_.text_behind = utf16_ ? utf16_->has_text() : result_.end.text_behind;
        // A last line without LF counts, unless a bound cut it short; past the line bound, the
        // count is the bound.
        const bool last_line = utf16_ ? utf16_->partial() : partial_line_;
        const std::uint64_t lines = line_ends() + (last_line && !result_.cut_short ? 1 : 0);
        result_.cut_short = result_.cut_short || lines > unread_line_bound;
        result_.lines = std::min(lines, unread_line_bound);
        return result_;
    }

private:
    [[nodiscard]] std::uint64_t line_ends() const { return utf16_ ? utf16_->line_ends() : lfs_; }
    void take(std::string_view text)
    {
        if (!text.empty()) {
            take_bytes(text);
            offset_ += text.size();
            last_byte_ = static_cast<unsigned char>(text.back());
        }
    }
    void take_bytes(std::string_view text)
    {
        // A list saved as UTF-16 is counted in its units from the first line's first byte 0A on:
        // the decision knows its form by then.
        if (!utf16_ && !past_line_ && decision_.end().encoding == ListEncoding::utf16) {
            if (const std::size_t lf = text.find('\n'); lf != std::string_view::npos) {
                utf16_.emplace(offset_ + lf,
                               lf != 0 ? static_cast<unsigned char>(text[lf - 1]) : last_byte_);
                text.remove_prefix(lf);
                result_.looked_at += lf;
            }
        }
        if (utf16_) {
            utf16_->take(text);
            result_.looked_at += text.size();
            return;
        }
        const std::size_t rest = past_line_ ? 0 : take_on_line(text);
        if (past_line_ && !result_.ctrl_z_on_line) { // a byte 26 here ends the list's text
            const std::size_t z = text.find(ctrl_z_byte, rest);
            if (z != std::string_view::npos) {
                count_lines(text.substr(0, z), rest);
                take_ctrl_z_behind(text.substr(z));
                return;
            }
        }
        count_lines(text, rest);
    }
    // `text` begins with the byte 26 that ends the list's text behind its ending line. Behind a
    // blank line and white space alone, where it is what keeps the text behind it from being
    // read, the scan goes on as from a byte 26 on its line; else it ends here.
    void take_ctrl_z_behind(std::string_view text)
    {
        if (ending_.reason != ListEnd::blank_line || result_.has_text) {
            ended_ = true;
            return;
        }
        result_.ctrl_z_line = ending_.line + 1 + lfs_;
        lfs_ = 0;
        partial_line_ = false;
        past_line_ = false;
        take(text);
    }
    void count_lines(std::string_view text, std::size_t rest)
    {
        for (std::size_t i = rest; i < text.size(); ++i) {
            ++result_.looked_at;
            if (result_.has_text) { // only the line ends are left to count
                const auto* lf =
                    static_cast<const char*>(std::memchr(text.data() + i, '\n', text.size() - i));
                if (lf == nullptr) {
                    partial_line_ = partial_line_ || text.find_first_not_of(ctrl_z_byte, i) !=
                                                         std::string_view::npos;
                    result_.looked_at += text.size() - i - 1;
                    return;
                }
                const auto at = static_cast<std::size_t>(lf - text.data());
                result_.looked_at += at - i;
                i = at;
            }
            const char c = text[i];
            // Bytes 26 alone behind the last LF are the file's end mark, not a line.
            partial_line_ = c != '\n' && (partial_line_ || c != ctrl_z_byte);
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
            if (result_.ctrl_z_on_line) {
                result_.ctrl_z_line = result_.ctrl_z_line != 0 ? result_.ctrl_z_line : ending_.line;
                ++i;
            }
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
    ListEnding ending_;
    std::uint64_t offset_;            // the offset in the list of the next byte taken
    unsigned char last_byte_ = 0xFF;  // the byte before it, or none that is 00 or 0A
    std::optional<Utf16Lines> utf16_; // for a list saved as UTF-16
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

// The findings of entry line `line`, handed to `found` in the order check tells them: first
// those of its head, then whether it gives its channel again (`again`, which tells that or
// not), then those of its tail.
template <typename Again>
void in_told_order(const ListLine& line, const FindingHandler& found, const Again& again)
{
    check_line_head(line, found);
    again();
    check_line_tail(line, found);
}

// A finding of an entry on `line` that gives `channel` again, replacing the entry of
// `replaced_line`.
Finding channel_again_finding(std::uint64_t line, std::int16_t channel, std::uint64_t replaced_line)
{
    return finding_of(line, FindingKind::channel_again,
                      {.channel = channel, .replaced_line = replaced_line});
}

constexpr std::uint8_t worst_of(Severity severity)
{
    return static_cast<std::uint8_t>(static_cast<unsigned>(severity) + 1);
}

// Adds a finding of `severity` to `errors` and `warnings`, or takes one away (`sign` -1, which
// the unsigned count takes as its wrap-around).
template <typename Count>
void count_severity(Severity severity, int sign, Count& errors, Count& warnings)
{
    const auto step = static_cast<Count>(sign);
    if (severity == Severity::error) {
        errors = static_cast<Count>(errors + step);
    } else if (severity == Severity::warning) {
        warnings = static_cast<Count>(warnings + step);
    }
}

// The findings check tells of an entry line whose own are `line`'s and that replaces the entry
// of line `again` (0: none): its own, with whether it gives its channel again after the first
// `before_again` of them.
std::size_t told_count(const LineFindings& line, std::uint64_t again)
{
    return line.findings.size() + (again != 0 ? 1u : 0u);
}

// The one of them at `index`, on line `number`.
Finding told_finding(const LineFindings& line, std::uint64_t number, std::uint64_t again,
                     std::size_t index)
{
    if (again != 0 && index >= line.before_again) {
        if (index == line.before_again) {
            return channel_again_finding(number, line.channel, again);
        }
        --index;
    }
    Finding finding = line.findings[index];
    finding.line = number;
    return finding;
}

} // namespace

// Every finding weighs what its kind's row says, and says it in the row's words.
Finding finding_of(std::uint64_t line, FindingKind kind, const FindingArguments& arguments,
                   const FindingWords& words)
{
    return {line, severity_of(kind), kind, finding_message(kind, arguments, words), arguments};
}

LineFindings check_line(const ListLine& line)
{
    LineFindings checked;
    checked.channel = line.entry.channel;
    checked.remark_empty = line.remark.empty();
    const auto keep = [&checked](const Finding& finding) {
        checked.findings.push_back(finding);
        checked.findings.back().line = 0;
        checked.worst = std::max(checked.worst, worst_of(finding.severity));
        count_severity(finding.severity, 1, checked.errors, checked.warnings);
    };
    in_told_order(line, keep, [&checked] {
        checked.before_again = static_cast<std::uint8_t>(checked.findings.size());
    });
    return checked;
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

ListCheck::ListCheck(const FindingHandler& found, std::size_t after_end_block)
    : found_(found), after_end_size_(std::max<std::size_t>(after_end_block, 1))
{
}

ListCheck::ListCheck(const CheckedLines& lines, std::size_t after_end_block)
    : found_(end_kept_), lines_(&lines), after_end_size_(std::max<std::size_t>(after_end_block, 1)),
      rows_of_channel_(highest_channel + 1)
{
}

void ListCheck::tell(const Finding& finding)
{
    count_severity(finding.severity, 1, outcome_.counts.errors, outcome_.counts.warnings);
    found_(finding);
}

void ListCheck::check_entry(const ListLine& line)
{
    const std::uint64_t again = channels_.give(line.entry.channel, line.number);
    in_told_order(
        line, [this](const Finding& finding) { tell(finding); },
        [&] {
            if (again != 0) {
                tell(channel_again_finding(line.number, line.entry.channel, again));
            }
        });
    taken(line.remark.empty());
}

// One more entry, whose remark is empty or not.
void ListCheck::taken(bool remark_empty)
{
    last_entry_line_ = ++outcome_.counts.entries;
    last_remark_empty_ = remark_empty;
}

void ListCheck::report(std::uint64_t line, FindingKind kind, const FindingArguments& arguments,
                       const FindingWords& words)
{
    tell(finding_of(line, kind, arguments, words));
}

ListCheck::KeptRow ListCheck::row_of(const LineFindings& line, std::uint64_t again)
{
    return {.again = again,
            .findings = static_cast<std::uint32_t>(told_count(line, again)),
            .errors = line.errors,
            .warnings = line.warnings,
            .channel = line.channel,
            .worst = line.worst};
}

// The findings of an entry row counted among the list's, or taken away again (`sign` -1): its
// own, and whether it gives its channel again, as much as that kind weighs.
void ListCheck::count(const KeptRow& row, int sign)
{
    CheckCounts& counts = outcome_.counts;
    const auto step = static_cast<std::uint64_t>(sign); // -1 wraps round: it takes away
    counts.errors += step * row.errors;
    counts.warnings += step * row.warnings;
    if (row.again != 0) {
        count_severity(severity_of(FindingKind::channel_again), sign, counts.errors,
                       counts.warnings);
    }
}

void ListCheck::take(const LineFindings& line)
{
    keep(line);
    taken(line.remark_empty);
}

// The next entry row of a kept check, which gives the channel of `line`.
void ListCheck::keep(const LineFindings& line)
{
    const std::size_t row = rows_.size();
    rows_.push_back(row_of(line, 0));
    places_.push_back(rows_.back().findings);
    count(rows_.back(), 1);
    if (const std::uint64_t again = enter_channel(row, line.channel); again != 0) {
        give_again(row, again);
    }
}

std::vector<std::uint32_t>& ListCheck::rows_giving(std::int16_t channel)
{
    if (!has_slot(channel)) {
        return without_slot_;
    }
    return rows_of_channel_[static_cast<std::size_t>(channel)];
}

void ListCheck::clear()
{
    outcome_ = {};
    end_counts_ = {};
    last_entry_line_ = 0;
    last_remark_empty_ = true;
    channels_ = {};
    rows_.clear();
    for (std::vector<std::uint32_t>& rows : rows_of_channel_) {
        rows.clear();
    }
    without_slot_.clear();
    places_.clear();
    end_findings_.clear();
}

// The entry of row `row` gives its channel again, replacing the entry of line `again` (0: it
// no longer does).
void ListCheck::give_again(std::size_t row, std::uint64_t again)
{
    KeptRow& kept = rows_[row];
    count(kept, -1);
    const std::uint32_t findings =
        kept.findings - (kept.again != 0 ? 1u : 0u) + (again != 0 ? 1u : 0u);
    places_.change(row, kept.findings, findings);
    kept.findings = findings;
    kept.again = again;
    count(kept, 1);
}

// Row `row` no longer gives `channel`: the next row that gives it replaces the one before `row`.
void ListCheck::leave_channel(std::size_t row, std::int16_t channel)
{
    std::vector<std::uint32_t>& rows = rows_giving(channel);
    const auto at = std::lower_bound(rows.begin(), rows.end(), row);
    const std::uint64_t before = at == rows.begin() ? 0 : *(at - 1) + 1u;
    const auto next = rows.erase(at);
    if (has_slot(channel) && next != rows.end()) {
        give_again(*next, before);
    }
}

// Row `row` gives `channel` now: it replaces the row before it that gives it, and the next row
// that gives it replaces `row`. Gives the line it replaces.
std::uint64_t ListCheck::enter_channel(std::size_t row, std::int16_t channel)
{
    std::vector<std::uint32_t>& rows = rows_giving(channel);
    const auto at = rows.insert(std::lower_bound(rows.begin(), rows.end(), row),
                                static_cast<std::uint32_t>(row));
    if (!has_slot(channel)) {
        return 0;
    }
    if (at + 1 != rows.end()) {
        give_again(*(at + 1), row + 1);
    }
    return at == rows.begin() ? 0 : *(at - 1) + 1u;
}

void ListCheck::replace(std::size_t row, const LineFindings& line)
{
    const KeptRow before = rows_[row];
    count(before, -1);
    std::uint64_t again = before.again;
    if (line.channel != before.channel) {
        leave_channel(row, before.channel);
        again = enter_channel(row, line.channel);
    }
    const KeptRow now = row_of(line, again);
    places_.change(row, before.findings, now.findings);
    rows_[row] = now;
    count(now, 1);
    if (row + 1 == rows_.size()) {
        last_remark_empty_ = line.remark_empty;
    }
}

// What was told of an end before goes: a kept check takes the end anew.
void ListCheck::forget_end()
{
    outcome_.counts.errors -= end_counts_.errors;
    outcome_.counts.warnings -= end_counts_.warnings;
    outcome_.read_error = 0;
    outcome_.looked_at_after_end = 0;
    end_findings_.clear();
    no_entries_told_ = false;
}

void ListCheck::check_end(ChannelListReader& reader, const ListEnding& ending)
{
    forget_end();
    const CheckCounts before = outcome_.counts;
    tell_end(reader, ending);
    end_counts_ = {0, outcome_.counts.errors - before.errors,
                   outcome_.counts.warnings - before.warnings};
}

void ListCheck::tell_end(ChannelListReader& reader, const ListEnding& ending)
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
        const std::uint64_t ctrl_z_line =
            ending.ctrl_z_line != 0 ? ending.ctrl_z_line : after.ctrl_z_line;
        // In a list saved as UTF-16 a byte 26 is half of a character, no end of the text.
        if (ctrl_z_line != 0 && after.end.encoding != ListEncoding::utf16) {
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
    const bool text_behind = after.text_behind;
    if (ending.reason == ListEnd::blank_line) {
        if (text_behind) {
            report(ending.line, FindingKind::ends_early_at_blank, lines,
                   {.lost = lines_lost(after)});
        }
        return;
    }
    const std::string_view why = why_no_entry(ending.reason);
    if (end.drops_channel()) {
        report(
            ending.line, FindingKind::ends_at_partial_entry,
            {.channel = ending.channel, .lines = text_behind ? after.lines : 0},
            {.why = why,
             .lost = text_behind ? "; " + lines_lost(after) + " will not be read" : std::string()});
    } else if (text_behind) {
        report(ending.line, FindingKind::ends_early_at_line, lines,
               {.why = why, .lost = lines_lost(after)});
    } else if (outcome_.counts.entries == 0) {
        report(ending.line, FindingKind::ends_before_first_entry, {}, {.why = why});
        no_entries_told_ = true;
    } else {
        report(ending.line, FindingKind::ends_at_line, {}, {.why = why});
    }
}

std::size_t ListCheck::finding_count() const
{
    return places_.total() + end_findings_.size();
}

Finding ListCheck::finding(std::size_t index) const
{
    if (index >= places_.total()) {
        return end_findings_[index - places_.total()];
    }
    const std::size_t row = places_.row_of(index);
    return told_finding(lines_->line(row), row + 1, rows_[row].again, index - places_.before(row));
}

std::size_t ListCheck::first_finding_from(std::uint64_t line) const
{
    if (line <= rows_.size()) {
        return places_.before(static_cast<std::size_t>(line == 0 ? 0 : line - 1));
    }
    const auto end = std::find_if(end_findings_.begin(), end_findings_.end(),
                                  [line](const Finding& finding) { return finding.line >= line; });
    return places_.total() + static_cast<std::size_t>(end - end_findings_.begin());
}

std::optional<Severity> ListCheck::worst_on(std::uint64_t line) const
{
    unsigned worst = 0;
    if (line >= 1 && line <= rows_.size()) {
        const KeptRow& row = rows_[static_cast<std::size_t>(line - 1)];
        worst = row.worst;
        if (row.again != 0) {
            worst = std::max<unsigned>(worst, worst_of(severity_of(FindingKind::channel_again)));
        }
    }
    for (const Finding& finding : end_findings_) {
        if (finding.line == line) {
            worst = std::max<unsigned>(worst, worst_of(finding.severity));
        }
    }
    if (worst == 0) {
        return std::nullopt;
    }
    return static_cast<Severity>(worst - 1);
}

bool ListCheck::replaced(std::size_t row) const
{
    const std::int16_t channel = rows_[row].channel;
    return has_slot(channel) && slot_line(channel) != row + 1;
}

std::uint64_t ListCheck::slot_line(std::int16_t channel) const
{
    if (!has_slot(channel)) {
        return 0;
    }
    const std::vector<std::uint32_t>& rows = rows_of_channel_[static_cast<std::size_t>(channel)];
    return rows.empty() ? 0 : rows.back() + 1u;
}

std::size_t ListCheck::lines_replaced(std::int16_t channel) const
{
    if (!has_slot(channel)) {
        return 0;
    }
    const std::vector<std::uint32_t>& rows = rows_of_channel_[static_cast<std::size_t>(channel)];
    return rows.empty() ? 0 : rows.size() - 1;
}

void ListCheck::FindingPlaces::clear()
{
    tree_.clear();
    total_ = 0;
}

void ListCheck::FindingPlaces::push_back(std::size_t count)
{
    if (tree_.empty()) {
        tree_.push_back(0);
    }
    // The new node sums its own row and the rows its span covers below it.
    const std::size_t i = tree_.size();
    const std::size_t lowest = i & (~i + 1);
    tree_.push_back(count + before(i - 1) - before(i - lowest));
    total_ += count;
}

void ListCheck::FindingPlaces::change(std::size_t row, std::size_t before, std::size_t now)
{
    for (std::size_t i = row + 1; i < tree_.size(); i += i & (~i + 1)) {
        tree_[i] = tree_[i] - before + now;
    }
    total_ = total_ - before + now;
}

std::size_t ListCheck::FindingPlaces::before(std::size_t row) const
{
    std::size_t sum = 0;
    for (std::size_t i = row; i > 0; i -= i & (~i + 1)) {
        sum += tree_[i];
    }
    return sum;
}

std::size_t ListCheck::FindingPlaces::row_of(std::size_t index) const
{
    // Down the tree from its widest span: the rows whose findings all come before `index`.
    std::size_t rows = 0;
    for (std::size_t step = std::bit_floor(tree_.size() - 1); step > 0; step /= 2) {
        if (rows + step < tree_.size() && tree_[rows + step] <= index) {
            rows += step;
            index -= tree_[rows];
        }
    }
    return rows;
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
