#include "web/list_analysis.hpp"

#include "platform/buffered_writer.hpp"
#include "platform/byte_stream.hpp"
#include "run/programming_run.hpp"
#include "ztimage/check.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace zt::web {

namespace {

constexpr std::array<std::string_view, 3> severity_names{"note", "warning", "error"};

// The image of the conversion, and the channel of every entry in list order: entry i stands on
// line i + 1, as the list's entries are its first lines.
struct RecordingImage {
    ImageBytes& image;
    std::vector<std::int16_t>& channels;

    bool place_record(std::int16_t channel, const ChannelRecord& record)
    {
        channels.push_back(channel);
        return image.place_record(channel, record);
    }
};

// Text written through a BufferedWriter, which holds 64 KiB and so is kept off the stack.
class TextOutput {
public:
    TextOutput() : writer_(std::make_unique<BufferedWriter>(sink_, false)) {}
    BufferedWriter& writer() { return *writer_; }
    std::string take()
    {
        writer_->flush();
        return sink_.text();
    }

private:
    StringSink sink_;
    std::unique_ptr<BufferedWriter> writer_;
};

std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        lines.push_back(text.substr(0, lf));
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    }
    return lines;
}

void check(const ListDocument& list, std::string_view list_name, ListAnalysis& analysis)
{
    TextOutput report;
    MemorySource source(list.text());
    const CheckOutcome outcome = check_list(source, list_name, report.writer());
    analysis.errors = outcome.counts.errors;
    const std::string text = report.take();
    for (const std::string_view line : lines_of(text)) {
        Diagnostic diagnostic;
        if (parse_diagnostic(line, list_name, diagnostic)) {
            analysis.diagnostics.push_back(std::move(diagnostic));
        } else {
            analysis.counts_line = line;
        }
    }
}

std::vector<std::int16_t> convert(const ListDocument& list, std::string_view model,
                                  ListAnalysis& analysis)
{
    TextOutput out;
    TextOutput warnings;
    std::vector<std::int16_t> channels;
    RecordingImage image{analysis.image, channels};
    MemorySource source(list.text());
    const auto reader = std::make_unique<ChannelListReader>();
    reader->open(source);
    const std::string image_name = std::string(model) + ".bin";
    analysis.entries = convert_list(*reader, image, out.writer(), warnings.writer(), image_name);
    analysis.ending = reader->ending();
    reader->close();
    print_report(out.writer(), model, analysis.entries);
    analysis.console = out.take();
    analysis.warning_text = warnings.take();
    for (std::size_t at = 0; at < analysis.console.size();) {
        analysis.console_starts.push_back(at);
        const std::size_t lf = analysis.console.find('\n', at);
        at = lf == std::string::npos ? analysis.console.size() : lf + 1;
    }
    return channels;
}

// How the reader took each row: the entries first, then the line that ended the list (unless
// the text ran out, or a byte 26 cut it behind the last entry's numbers), then the rest.
void mark_rows(const ListDocument& list, ListAnalysis& analysis)
{
    analysis.row_flags.assign(list.row_count(), row_flag::unread);
    const auto entries =
        static_cast<std::size_t>(std::min<std::uint64_t>(analysis.entries, list.row_count()));
    std::fill_n(analysis.row_flags.begin(), entries, row_flag::entry);
    const ListEnding& ending = analysis.ending;
    const bool cut_behind_last_entry =
        ending.reason == ListEnd::ctrl_z && ending.ctrl_z_line == analysis.entries;
    if (ending.reason != ListEnd::end_of_file && !cut_behind_last_entry &&
        entries < list.row_count()) {
        analysis.row_flags[entries] = row_flag::ending;
    }
    for (const Diagnostic& diagnostic : analysis.diagnostics) {
        if (diagnostic.line == 0 || diagnostic.line > list.row_count()) {
            continue; // "the list gives no entries" may stand on the line after the last
        }
        std::uint8_t& flags = analysis.row_flags[static_cast<std::size_t>(diagnostic.line - 1)];
        const auto worst = std::max<unsigned>(flags >> row_flag::severity_shift,
                                              static_cast<unsigned>(diagnostic.severity));
        flags = static_cast<std::uint8_t>((flags & 0x0Fu) | worst << row_flag::severity_shift);
    }
}

// Which line each slot's record comes from, and which entries later lines replace.
void map_slots(const std::vector<std::int16_t>& channels, ListAnalysis& analysis)
{
    std::vector<std::uint64_t> last_line(highest_channel + 1, 0);
    std::vector<std::uint64_t> replaced(highest_channel + 1, 0);
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (has_slot(channels[i])) {
            const auto channel = static_cast<std::size_t>(channels[i]);
            replaced[channel] += last_line[channel] != 0 ? 1u : 0u;
            last_line[channel] = i + 1;
        }
    }
    for (std::size_t i = 0; i < channels.size() && i < analysis.row_flags.size(); ++i) {
        if (has_slot(channels[i]) && last_line[static_cast<std::size_t>(channels[i])] != i + 1) {
            analysis.row_flags[i] |= row_flag::replaced;
        }
    }
    for (const Slot slot : ImageSlots(analysis.image.bytes())) {
        SlotView view{slot.kind, slot.reading, 0, 0};
        if (slot.channel < last_line.size()) {
            view.line = last_line[slot.channel];
            view.replaced = replaced[slot.channel];
        }
        analysis.slots.push_back(view);
    }
}

bool is_control(std::uint8_t b)
{
    return (b < 0x20 && b != '\t' && b != '\n' && b != '\v' && b != '\f' && b != '\r' && b != 26) ||
           b == 0x7F;
}

} // namespace

bool parse_diagnostic(std::string_view text, std::string_view name, Diagnostic& diagnostic)
{
    if (!text.starts_with(name) || text.size() <= name.size() || text[name.size()] != ':') {
        return false;
    }
    std::string_view rest = text.substr(name.size() + 1);
    std::uint64_t line = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), line);
    if (error != std::errc() || end == rest.data()) {
        return false;
    }
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    if (!rest.starts_with(": ")) {
        return false;
    }
    rest.remove_prefix(2);
    for (std::size_t i = 0; i < severity_names.size(); ++i) {
        const std::string_view severity = severity_names[i];
        if (rest.starts_with(severity) && rest.substr(severity.size()).starts_with(": ")) {
            diagnostic.line = line;
            diagnostic.severity = static_cast<Severity>(i + 1);
            diagnostic.text = text;
            diagnostic.message_at = text.size() - rest.size() + severity.size() + 2;
            return true;
        }
    }
    return false;
}

std::unique_ptr<ListAnalysis> analyse_list(const ListDocument& list, std::string_view list_name,
                                           std::string_view model)
{
    auto analysis = std::make_unique<ListAnalysis>();
    check(list, list_name, *analysis);
    const std::vector<std::int16_t> channels = convert(list, model, *analysis);
    mark_rows(list, *analysis);
    map_slots(channels, *analysis);
    return analysis;
}

ListFileKind kind_of_list_file(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() >= 2 &&
        ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        return ListFileKind::utf16;
    }
    if (looks_like_an_image(bytes)) {
        return ListFileKind::image;
    }
    // A list is text: a NUL byte never stands in one, and a few stray control characters at most.
    const auto head = bytes.first(std::min<std::size_t>(bytes.size(), 1u << 20));
    if (std::find(bytes.begin(), bytes.end(), std::uint8_t{0}) != bytes.end() ||
        16 * static_cast<std::size_t>(std::count_if(head.begin(), head.end(), is_control)) >
            head.size()) {
        return ListFileKind::binary;
    }
    return ListFileKind::text;
}

ImageFileKind kind_of_image_file(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty()) {
        return ImageFileKind::empty;
    }
    if (bytes.size() > largest_image_size) {
        return ImageFileKind::too_long;
    }
    return looks_like_an_image(bytes) ? ImageFileKind::image : ImageFileKind::no_slot_fits;
}

std::string refusal_of_list(std::string_view name, ListFileKind kind)
{
    const std::string file(name);
    switch (kind) {
    case ListFileKind::utf16:
        return file + " is saved as UTF-16 (\"Unicode\"), which ztprog does not read. Save the "
                      "list as plain text (ANSI or UTF-8) and open it again.";
    case ListFileKind::image:
        return file + " is a channel image, not a list. Open it with \"Open image\"; \"Edit as "
                      "list\" then turns it into a list.";
    case ListFileKind::binary:
        return file + " is not a channel list: it holds bytes that no text holds (NUL bytes or "
                      "control characters), as a picture or a program does. A list is plain text, "
                      "one channel a line.";
    case ListFileKind::text:
        break;
    }
    return {};
}

std::string refusal_of_image(std::string_view name, ImageFileKind kind,
                             std::span<const std::uint8_t> bytes)
{
    const std::string file(name);
    switch (kind) {
    case ImageFileKind::empty:
        return file + " is empty: a channel image holds " + std::to_string(blank_image_size) +
               " bytes or more.";
    case ImageFileKind::too_long:
        return file + " is longer than any channel image (" + std::to_string(largest_image_size) +
               " bytes): it is no image.";
    case ImageFileKind::no_slot_fits:
        if (kind_of_list_file(bytes) == ListFileKind::text) {
            return file + " is not a channel image: no slot of it is blank or a record. It looks "
                          "like text: to read it as a list, open it with \"Open list\".";
        }
        return file + " is not a channel image: no slot of it is blank or a record.";
    case ImageFileKind::image:
        break;
    }
    return {};
}

} // namespace zt::web
