#include "web/list_analysis.hpp"

#include "convert/conversion.hpp"
#include "platform/buffered_writer.hpp"
#include "platform/byte_stream.hpp"
#include "platform/text_bytes.hpp"
#include "ztimage/check.hpp"
#include "ztimage/text.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace zt::web {

namespace {

void check(const ListDocument& list, std::string_view list_name, ListAnalysis& analysis)
{
    MemorySource source(list.text());
    StringSink lines;
    const auto writer = std::make_unique<BufferedWriter>(lines, false); // 64 KiB: off the stack
    const CheckOutcome outcome = check_list(source, [&](const Finding& finding) {
        const std::size_t begin = lines.text().size();
        write_finding(*writer, list_name, finding);
        writer->flush();
        const std::size_t end = lines.text().size() - 1; // before the line end
        analysis.diagnostics.push_back({finding, lines.text().substr(begin, end - begin)});
    });
    analysis.errors = outcome.counts.errors;
    StringWriter counts;
    write_check_counts(counts.writer(), outcome.counts);
    analysis.counts_line = counts.take();
    if (!analysis.counts_line.empty()) {
        analysis.counts_line.pop_back();
    }
}

std::vector<ConvertedEntry> convert(const ListDocument& list, std::string_view model,
                                    ListAnalysis& analysis)
{
    const Model chosen = model_named(model).value_or(models.front());
    MemorySource source(list.text());
    const std::unique_ptr<Conversion> conversion = convert_in_memory(source, chosen);
    analysis.entries = conversion->end.programmed_count;
    analysis.ending = conversion->end.ending;
    analysis.early_end_line = conversion->end.early_end_line;
    analysis.image = conversion->image;
    analysis.console = std::move(conversion->console);
    analysis.warning_text = std::move(conversion->warnings);
    for (std::size_t at = 0; at < analysis.console.size();) {
        analysis.console_starts.push_back(at);
        const std::size_t lf = analysis.console.find('\n', at);
        at = lf == std::string::npos ? analysis.console.size() : lf + 1;
    }
    return std::move(conversion->entries);
}

// How the reader took each row: the entries on the lines it read them from, then the line that
// ended the list (unless the text ran out, or a byte 26 cut it behind the last entry's numbers),
// then the rest.
void mark_rows(const ListDocument& list, const std::vector<ConvertedEntry>& entries,
               ListAnalysis& analysis)
{
    analysis.row_flags.assign(list.row_count(), row_flag::unread);
    for (const ConvertedEntry& entry : entries) {
        if (entry.line <= list.row_count()) {
            analysis.row_flags[static_cast<std::size_t>(entry.line - 1)] = row_flag::entry;
        }
    }
    const ListEnding& ending = analysis.ending;
    const std::uint64_t last_entry_line = entries.empty() ? 0 : entries.back().line;
    const bool cut_behind_last_entry =
        ending.reason == ListEnd::ctrl_z && ending.ctrl_z_line == last_entry_line;
    if (ending.reason != ListEnd::end_of_file && !cut_behind_last_entry && ending.line >= 1 &&
        ending.line <= list.row_count()) {
        analysis.row_flags[static_cast<std::size_t>(ending.line - 1)] = row_flag::ending;
    }
    for (const Diagnostic& diagnostic : analysis.diagnostics) {
        const std::uint64_t line = diagnostic.finding.line;
        if (line == 0 || line > list.row_count()) {
            continue; // "the list gives no entries" may stand on the line after the last
        }
        std::uint8_t& flags = analysis.row_flags[static_cast<std::size_t>(line - 1)];
        const auto worst =
            std::max<unsigned>(flags >> row_flag::severity_shift,
                               static_cast<unsigned>(diagnostic.finding.severity) + 1);
        flags = static_cast<std::uint8_t>((flags & 0x0Fu) | worst << row_flag::severity_shift);
    }
}

// Which line each slot's record comes from, and which entries later lines replace.
void map_slots(const std::vector<ConvertedEntry>& entries, ListAnalysis& analysis)
{
    std::vector<std::uint64_t> last_line(highest_channel + 1, 0);
    std::vector<std::uint64_t> replaced(highest_channel + 1, 0);
    for (const ConvertedEntry& entry : entries) {
        if (has_slot(entry.channel)) {
            const auto channel = static_cast<std::size_t>(entry.channel);
            replaced[channel] += last_line[channel] != 0 ? 1u : 0u;
            last_line[channel] = entry.line;
        }
    }
    for (const ConvertedEntry& entry : entries) {
        if (has_slot(entry.channel) && entry.line <= analysis.row_flags.size() &&
            last_line[static_cast<std::size_t>(entry.channel)] != entry.line) {
            analysis.row_flags[static_cast<std::size_t>(entry.line - 1)] |= row_flag::replaced;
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
    return (b < 0x20 && !text_bytes::is_white(b) && b != text_bytes::end_of_text) || b == 0x7F;
}

// Whether the reader takes at least one entry from `bytes`, as ztprog would.
bool reads_an_entry(std::span<const std::uint8_t> bytes)
{
    MemorySource source(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const auto reader = std::make_unique<ChannelListReader>();
    reader->open(source);
    const bool entry = reader->next_entry().has_value();
    reader->close();
    return entry;
}

} // namespace

std::optional<Severity> worst_severity(std::uint8_t flags)
{
    const unsigned worst = flags >> row_flag::severity_shift;
    if (worst == 0) {
        return std::nullopt;
    }
    return static_cast<Severity>(worst - 1);
}

std::unique_ptr<ListAnalysis> analyse_list(const ListDocument& list, std::string_view list_name,
                                           std::string_view model)
{
    auto analysis = std::make_unique<ListAnalysis>();
    check(list, list_name, *analysis);
    const std::vector<ConvertedEntry> entries = convert(list, model, *analysis);
    mark_rows(list, entries, *analysis);
    map_slots(entries, *analysis);
    return analysis;
}

ListFileKind kind_of_list_file(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() >= 2 &&
        ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        return ListFileKind::utf16;
    }
    if (reads_an_entry(bytes)) {
        return ListFileKind::text; // whatever else it holds, ztprog takes a list from it
    }
    if (looks_like_an_image(bytes)) {
        return ListFileKind::image;
    }
    // Text holds no NUL, a few stray control characters at most, and hardly a byte 254 or 255,
    // which UTF-8 never holds and a code page seldom.
    const auto head = bytes.first(std::min<std::size_t>(bytes.size(), 1u << 20));
    const auto share = [&](auto is) {
        return 16 * static_cast<std::size_t>(std::count_if(head.begin(), head.end(), is));
    };
    if (std::find(bytes.begin(), bytes.end(), std::uint8_t{0}) != bytes.end() ||
        share(is_control) > head.size() ||
        share([](std::uint8_t b) { return b >= 0xFE; }) > head.size()) {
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
