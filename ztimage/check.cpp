#include "ztimage/check.hpp"

#include "channels/channel_list_reader.hpp"
#include "channels/channel_record.hpp"
#include "image/image_file.hpp"
#include "platform/byte_stream.hpp"
#include "ztimage/decode.hpp"
#include "ztimage/text.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <string>

namespace zt {

namespace {

enum class Severity : std::uint8_t { error, warning, note };

constexpr char ctrl_z_byte = 26;

// White space, for the question whether anything follows the end of the list: what the reader
// passes over, the CR it drops, and the byte 26 that old editors leave at the end of a file.
bool is_white(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' ||
           c == ctrl_z_byte;
}

// The text behind the end of the list: how many lines it spans, and whether any holds more
// than white space.
struct Rest {
    std::size_t lines = 0;
    bool has_text = false;
};

Rest rest_of(std::string_view rest)
{
    const auto lfs = static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\n'));
    return {lfs + (!rest.empty() && rest.back() != '\n' ? 1 : 0),
            !std::all_of(rest.begin(), rest.end(), is_white)};
}

// The text after the LF that ends line `line` (the first line is 1); empty when there is none.
std::string_view after_line(std::string_view text, std::size_t line)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < line; ++i) {
        at = text.find('\n', at);
        if (at == std::string_view::npos) {
            return {};
        }
        ++at;
    }
    return text.substr(at);
}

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

// How a value of an entry is named, and from where its steps are counted.
struct ValueField {
    std::string_view name;
    std::string_view steps_from; // said after "steps of 125"
};
constexpr ValueField first_field{"first value", " from 216000"};
constexpr ValueField second_field{"second value", ""};

class ListCheck final : public ListWatcher {
public:
    ListCheck(std::string_view text, std::string_view name, ConsoleOutput& out)
        : text_(text), name_(name), out_(out)
    {
    }

    CheckCounts run();
    void stray_carriage_return(std::size_t line) override;

private:
    void say(std::size_t line, Severity severity, const std::string& message);
    void say_stray_crs_through(std::size_t line);
    void check_entry(const ChannelEntry& entry, std::size_t line);
    void check_channel(std::int16_t channel, std::size_t line);
    void check_value(const ValueField& field, std::size_t index, std::int32_t value,
                     std::int64_t steps, std::int32_t read_back, std::size_t line);
    void check_end(std::size_t line);
    void check_ctrl_z(std::size_t at, std::size_t line);
    [[nodiscard]] std::size_t line_of(std::size_t offset) const;

    std::string_view text_;
    std::string_view name_;
    ConsoleOutput& out_;
    ChannelListReader reader_;
    CheckCounts counts_;
    std::deque<std::size_t> stray_cr_lines_;
    std::array<std::size_t, highest_channel + 1> given_on_line_{};
};

CheckCounts ListCheck::run()
{
    MemorySource source(text_);
    reader_.watch(this);
    reader_.open(source);
    while (const auto entry = reader_.next_entry()) {
        say_stray_crs_through(reader_.line_number());
        check_entry(*entry, reader_.line_number());
    }
    say_stray_crs_through(reader_.line_number());
    check_end(reader_.line_number());
    reader_.close();
    put_line(out_, std::to_string(counts_.entries) + " entries, " + std::to_string(counts_.errors) +
                       " errors, " + std::to_string(counts_.warnings) + " warnings");
    return counts_;
}

void ListCheck::stray_carriage_return(std::size_t line)
{
    if (stray_cr_lines_.empty() || stray_cr_lines_.back() != line) {
        stray_cr_lines_.push_back(line);
    }
}

void ListCheck::say(std::size_t line, Severity severity, const std::string& message)
{
    static constexpr std::array<std::string_view, 3> names{"error", "warning", "note"};
    out_.put(name_);
    out_.put(":" + std::to_string(line) + ": ");
    out_.put(names[static_cast<std::size_t>(severity)]);
    out_.put(": ");
    put_line(out_, message);
    if (severity == Severity::error) {
        ++counts_.errors;
    } else if (severity == Severity::warning) {
        ++counts_.warnings;
    }
}

// The watcher hears of a CR when its block is read, ahead of the entries; it is told here in
// line order. CRs on lines the list never reaches are of no consequence.
void ListCheck::say_stray_crs_through(std::size_t line)
{
    while (!stray_cr_lines_.empty() && stray_cr_lines_.front() <= line) {
        say(stray_cr_lines_.front(), Severity::warning,
            "a CR that does not stand before an LF does not end the line; the text on either "
            "side of it runs together");
        stray_cr_lines_.pop_front();
    }
}

void ListCheck::check_entry(const ChannelEntry& entry, std::size_t line)
{
    ++counts_.entries;
    check_channel(entry.channel, line);
    const SlotReading reading = decode_slot(1, encode_channel(entry)).reading;
    check_value(first_field, 1, entry.first_value,
                (std::int64_t{entry.first_value} - first_value_base) / step_size,
                reading.first_value, line);
    check_value(second_field, 2, entry.second_value, std::int64_t{entry.second_value} / step_size,
                reading.second_value, line);
}

void ListCheck::check_channel(std::int16_t channel, std::size_t line)
{
    const std::string named = "channel " + std::to_string(channel);
    if (reader_.number_wrapped(0)) {
        say(line, Severity::warning, "the channel number's digits wrap: it reads as " + named);
    }
    if (!has_slot(channel)) {
        say(line, Severity::error, named + " has no slot; its record will not be stored");
        return;
    }
    const auto slot_end = static_cast<std::size_t>(channel) * slot_size;
    if (slot_end > blank_image_size) {
        say(line, Severity::warning,
            named + " lengthens the image past 4096 bytes (its slot ends at byte " +
                std::to_string(slot_end) + ")");
    }
    std::size_t& given_on = given_on_line_[static_cast<std::size_t>(channel)];
    if (given_on != 0) {
        say(line, Severity::warning,
            named + " is given again; this entry replaces the one on line " +
                std::to_string(given_on));
    }
    given_on = line;
}

// `index` is the value's place in its entry; `steps` its distance in whole steps, counted
// without wrapping; `read_back` what its block reads as.
void ListCheck::check_value(const ValueField& field, std::size_t index, std::int32_t value,
                            std::int64_t steps, std::int32_t read_back, std::size_t line)
{
    const std::string named = "the " + std::string(field.name) + " " + std::to_string(value);
    if (reader_.number_wrapped(index)) {
        say(line, Severity::warning,
            "the " + std::string(field.name) + "'s digits wrap: it reads as " +
                std::to_string(value));
    }
    if (read_back == value) {
        return;
    }
    const std::string steps_of = " steps of 125" + std::string(field.steps_from);
    if (steps >= 0 && steps <= largest_step_count) {
        say(line, Severity::note,
            named + " is not a whole number of" + steps_of + "; it is truncated to " +
                std::to_string(read_back));
        return;
    }
    say(line, Severity::warning,
        named + " is " + std::to_string(steps) + steps_of +
            ", outside 0 to 262143; its block will read back as " + std::to_string(read_back));
}

// `line` is the last line the reader looked at.
void ListCheck::check_end(std::size_t line)
{
    const ListEnd reason = reader_.end_reason();
    if (reason == ListEnd::end_of_file) {
        return;
    }
    // The reader never gets past a byte 26; when it reaches the 26's line, the 26 ends the list.
    const std::size_t ctrl_z_at = text_.find(ctrl_z_byte);
    const std::size_t ctrl_z_line = ctrl_z_at == std::string_view::npos ? 0 : line_of(ctrl_z_at);
    if (reason == ListEnd::ctrl_z || ctrl_z_line == line) {
        check_ctrl_z(ctrl_z_at, ctrl_z_line);
    }
    if (reason == ListEnd::ctrl_z) {
        return;
    }
    const Rest rest = ctrl_z_line == line ? Rest{} : rest_of(after_line(text_, line));
    const std::string lost = count_of(rest.lines, "line") + " after it will not be read";
    if (reason == ListEnd::blank_line) {
        if (rest.has_text) {
            say(line, Severity::error, "the list ends early at this blank line; " + lost);
        }
        return;
    }
    const std::string why(why_no_entry(reason));
    if (rest.has_text) {
        say(line, Severity::error, "the list ends early at this line: " + why + "; " + lost);
    } else if (counts_.entries == 0) {
        say(line, Severity::warning, "this line ends the list before its first entry: " + why);
    } else {
        say(line, Severity::note, "the list ends at this line: " + why);
    }
    // Some editors begin a UTF-8 file with a byte-order mark, which hides before the first
    // number where no one sees it.
    if (line == 1 && text_.starts_with("\xEF\xBB\xBF")) {
        say(line, Severity::note,
            "the file begins with a byte-order mark (EF BB BF), which is no number; save the "
            "list without it");
    }
}

std::size_t ListCheck::line_of(std::size_t offset) const
{
    const std::string_view before = text_.substr(0, offset);
    return static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
}

void ListCheck::check_ctrl_z(std::size_t at, std::size_t line)
{
    const std::string_view behind = text_.substr(at + 1);
    const auto line_end =
        static_cast<std::size_t>(std::find(behind.begin(), behind.end(), '\n') - behind.begin());
    const bool rest_of_line = rest_of(behind.substr(0, line_end)).has_text;
    const Rest later = rest_of(behind.substr(std::min(line_end + 1, behind.size())));
    if (!rest_of_line && !later.has_text) {
        return;
    }
    std::string lost = count_of(later.lines, "line") + " after it";
    if (rest_of_line) {
        lost = later.lines == 0 ? "the rest of this line" : "the rest of this line and " + lost;
    }
    say(line, Severity::error,
        "the list ends early at a byte 26 (Ctrl-Z); " + lost + " will not be read");
}

} // namespace

CheckCounts check_list(std::string_view text, std::string_view name, ConsoleOutput& diagnostics)
{
    ListCheck check(text, name, diagnostics);
    return check.run();
}

} // namespace zt
