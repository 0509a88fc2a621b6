#include "web/list_analysis.hpp"

#include "convert/conversion.hpp"
#include "inspect/check.hpp"
#include "inspect/text.hpp"
#include "platform/buffered_writer.hpp"
#include "platform/byte_stream.hpp"
#include "platform/text_bytes.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace zt::web {

namespace {

constexpr std::uint8_t with_severity(std::uint8_t flags, std::uint8_t worst)
{
    const auto now = std::max<unsigned>(flags >> row_flag::severity_shift, worst);
    return static_cast<std::uint8_t>((flags & 0x0Fu) | now << row_flag::severity_shift);
}

constexpr std::uint8_t worst_of(Severity severity)
{
    return static_cast<std::uint8_t>(static_cast<unsigned>(severity) + 1);
}

// A finding as `ztimage check` prints it, without its line end.
std::string printed(std::string_view list_name, const Finding& finding)
{
    StringWriter line(256);
    write_finding(line.writer(), list_name, finding);
    std::string text = line.take();
    if (!text.empty()) {
        text.pop_back(); // the line end
    }
    return text;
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

RowReading read_row(ChannelListReader& reader, std::string_view bytes)
{
    RowReading row;
    row.read = true;
    MemorySource source(bytes);
    reader.open(source);
    if (const std::optional<ListLine> line = reader.next_entry()) {
        row.entry = true;
        row.channel = line->entry.channel;
        row.record = encode_channel(line->entry);
        row.remark_empty = line->remark.empty();
        const auto keep = [&row](const Finding& finding) {
            row.findings.push_back(finding);
            row.findings.back().line = 0;
            row.worst = std::max(row.worst, worst_of(finding.severity));
            row.errors += finding.severity == Severity::error ? 1 : 0;
            row.warnings += finding.severity == Severity::warning ? 1 : 0;
        };
        check_line_head(*line, keep);
        row.before_again = static_cast<std::uint8_t>(row.findings.size());
        check_line_tail(*line, keep);
    }
    row.ends = !row.entry || reader.next_entry() || reader.ending().reason != ListEnd::end_of_file;
    reader.close();
    return row;
}

ListAnalysis::ListAnalysis() : reader_(std::make_unique<ChannelListReader>()) {}

void ListAnalysis::update(const ListDocument& list, std::string_view list_name,
                          std::string_view model)
{
    std::optional<ReplacedRow> replaced = follow(list);
    list_name_ = list_name;
    const Model chosen = model_named(model).value_or(models.front());
    if (!crossed_ || (replaced && (replaced->row == nothing_replaced ||
                                   !cross_one_row(list, replaced->row, replaced->before)))) {
        cross_entries(list);
    }
    const auto entry_rows = static_cast<std::size_t>(entries);
    read_end(list, entry_rows - (entry_rows != 0 && rows_[entry_rows - 1].ends), chosen);
    finish(list, chosen);
}

// Splices the readings as the list's changes spliced its rows; reads nothing. A list it cannot
// follow (another list, or changes no longer kept) is read anew. Gives nothing when no row
// changed; the row and its reading before, when one row alone was replaced; else a row of
// nothing_replaced.
std::optional<ListAnalysis::ReplacedRow> ListAnalysis::follow(const ListDocument& list)
{
    std::optional<std::span<const RowSplice>> splices;
    if (list.identity() == identity_) {
        splices = list.splices_since(changes_);
    }
    bool followed = splices.has_value();
    std::optional<ReplacedRow> replaced;
    if (followed && !splices->empty()) {
        replaced = ReplacedRow{};
        const RowSplice& one = splices->front();
        if (splices->size() == 1 && one.removed == 1 && one.inserted == 1 &&
            one.at < rows_.size()) {
            replaced = ReplacedRow{one.at, std::move(rows_[one.at])};
        }
    }
    for (const RowSplice& splice : splices.value_or(std::span<const RowSplice>())) {
        if (splice.at + splice.removed > rows_.size()) {
            followed = false;
            break;
        }
        const std::size_t same = std::min(splice.removed, splice.inserted);
        const auto at = rows_.begin() + static_cast<std::ptrdiff_t>(splice.at + same);
        std::fill(rows_.begin() + static_cast<std::ptrdiff_t>(splice.at), at, RowReading{});
        if (splice.removed > same) {
            rows_.erase(at, at + static_cast<std::ptrdiff_t>(splice.removed - same));
        } else {
            rows_.insert(at, splice.inserted - same, RowReading{});
        }
    }
    if (!followed || rows_.size() != list.row_count()) {
        rows_.assign(list.row_count(), RowReading{});
        crossed_ = false;
    }
    identity_ = list.identity();
    changes_ = list.changes();
    return replaced;
}

RowReading& ListAnalysis::reading(const ListDocument& list, std::size_t row)
{
    RowReading& reading = rows_[row];
    if (!reading.read) {
        reading = read_row(*reader_, list.row_bytes(row));
        ++rows_read_;
    }
    return reading;
}

void ListAnalysis::cross_entries(const ListDocument& list)
{
    const std::size_t rows = list.row_count();
    again_worst_ = worst_of(finding_kind_row(FindingKind::channel_again).severity);
    ChannelsGiven given;
    channel_of_.clear();
    last_line_.assign(highest_channel + 1, 0);
    replaced_.assign(highest_channel + 1, 0);
    cross_flags_.assign(rows, row_flag::unread);
    again_.clear();
    first_diagnostic_.assign(1, 0);
    without_slot_.clear();
    entries = 0;
    entry_errors_ = 0;
    entry_warnings_ = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        const RowReading& r = reading(list, row);
        if (!r.entry) {
            break;
        }
        const std::uint64_t line = row + 1;
        const std::uint64_t replaced = given.give(r.channel, line);
        std::uint8_t flags = with_severity(row_flag::entry, r.worst);
        if (replaced != 0) {
            cross_flags_[static_cast<std::size_t>(replaced - 1)] |= row_flag::replaced;
            flags = with_severity(flags, again_worst_);
        }
        cross_flags_[row] = flags;
        channel_of_.push_back(r.channel);
        if (has_slot(r.channel)) {
            const auto channel = static_cast<std::size_t>(r.channel);
            replaced_[channel] += replaced != 0 ? 1u : 0u;
            last_line_[channel] = line;
        } else {
            without_slot_.push_back(r.channel);
        }
        again_.push_back(replaced);
        first_diagnostic_.push_back(first_diagnostic_.back() + r.findings.size() +
                                    (replaced != 0 ? 1u : 0u));
        entry_errors_ += r.errors;
        entry_warnings_ += r.warnings + (replaced != 0 ? 1u : 0u);
        ++entries;
        if (r.ends) {
            break;
        }
    }
    crossed_ = true;
}

// What crosses lines after an entry row was replaced by another entry that ends nothing, as
// before: its own findings, and, when it gives another channel (both with a slot), the lines
// that give the old channel or the new one just before and after it. False, changing nothing,
// when that is not so.
bool ListAnalysis::cross_one_row(const ListDocument& list, std::size_t row,
                                 const RowReading& before)
{
    if (row >= again_.size() || !before.read || !before.entry || before.ends) {
        return false;
    }
    const RowReading& now = reading(list, row);
    const std::int16_t was = before.channel;
    const std::int16_t is = now.channel;
    if (!now.entry || now.ends || (is != was && (!has_slot(was) || !has_slot(is)))) {
        return false;
    }
    // How many diagnostics a row has: its own, and one for a channel given again.
    const auto count_of = [this](std::size_t r, std::size_t own) {
        return own + (again_[r] != 0 ? 1u : 0u);
    };
    const std::size_t before_count = count_of(row, before.findings.size());
    std::size_t changed[4] = {row, row, row, row}; // the rows whose flags are made again
    if (is != was) {
        const auto earlier = [this, row](std::int16_t channel) {
            const auto at = std::find(channel_of_.rbegin() +
                                          static_cast<std::ptrdiff_t>(channel_of_.size() - row),
                                      channel_of_.rend(), channel);
            return static_cast<std::size_t>(channel_of_.rend() - at); // row + 1, or 0 for none
        };
        const auto later = [this, row](std::int16_t channel) {
            const auto at = std::find(channel_of_.begin() + static_cast<std::ptrdiff_t>(row + 1),
                                      channel_of_.end(), channel);
            return static_cast<std::size_t>(at - channel_of_.begin()); // channel_of_.size(): none
        };
        const std::size_t none = channel_of_.size();
        const std::size_t was_before = earlier(was); // lines, 0 for none
        const std::size_t was_after = later(was);    // rows, `none` for none
        const std::size_t is_before = earlier(is);
        const std::size_t is_after = later(is);
        const auto was_index = static_cast<std::size_t>(was);
        const auto is_index = static_cast<std::size_t>(is);
        channel_of_[row] = is;
        replaced_[was_index] -= was_before != 0 || was_after != none ? 1u : 0u;
        replaced_[is_index] += is_before != 0 || is_after != none ? 1u : 0u;
        if (was_after == none) {
            last_line_[was_index] = was_before;
        }
        if (is_after == none) {
            last_line_[is_index] = row + 1;
        }
        if (was_after != none) {
            gives_again(was_after, was_before);
            changed[0] = was_after;
        }
        if (is_after != none) {
            gives_again(is_after, row + 1);
            changed[1] = is_after;
        }
        again_[row] = is_before;
        set_replaced(was_before, was_after != none);
        set_replaced(is_before, true);
        set_replaced(row + 1, is_after != none);
    }
    shift_diagnostics(row, count_of(row, now.findings.size()), before_count);
    entry_errors_ = entry_errors_ + now.errors - before.errors;
    entry_warnings_ = entry_warnings_ + now.warnings - before.warnings +
                      (again_[row] != 0 ? 1u : 0u) - (before_count - before.findings.size());
    for (const std::size_t r : changed) {
        const std::uint8_t again = again_[r] != 0 ? again_worst_ : 0;
        cross_flags_[r] = with_severity(
            with_severity(
                static_cast<std::uint8_t>(row_flag::entry | (cross_flags_[r] & row_flag::replaced)),
                rows_[r].worst),
            again);
    }
    return true;
}

// The entry row `row` gives again the channel of `line` (counted from 1; 0: of no line): its
// one diagnostic for that, a warning, comes or goes.
void ListAnalysis::gives_again(std::size_t row, std::size_t line)
{
    const std::size_t was = again_[row] != 0 ? 1u : 0u;
    const std::size_t is = line != 0 ? 1u : 0u;
    again_[row] = line;
    entry_warnings_ = entry_warnings_ + is - was;
    shift_diagnostics(row, is, was);
}

// The entry row `row` has `now` diagnostics where it had `before`: those of the rows after it
// begin that much later or earlier.
void ListAnalysis::shift_diagnostics(std::size_t row, std::size_t now, std::size_t before)
{
    if (now == before) {
        return;
    }
    for (auto at = first_diagnostic_.begin() + static_cast<std::ptrdiff_t>(row + 1);
         at != first_diagnostic_.end(); ++at) {
        *at = *at + now - before;
    }
}

// The entry on `line` (counted from 1; 0 for none) is replaced by a later line, or not.
void ListAnalysis::set_replaced(std::size_t line, bool replaced)
{
    if (line == 0) {
        return;
    }
    std::uint8_t& flags = cross_flags_[line - 1];
    flags = static_cast<std::uint8_t>(replaced ? flags | row_flag::replaced
                                               : flags & ~row_flag::replaced);
}

void ListAnalysis::read_end(const ListDocument& list, std::size_t tail_row, const Model& model)
{
    const std::string_view text = list.text();
    const std::size_t tail_begin =
        tail_row < list.row_count()
            ? static_cast<std::size_t>(list.row_bytes(tail_row).data() - text.data())
            : text.size();
    const std::string_view tail = text.substr(tail_begin);
    const auto open_tail = [&](MemorySource& source) {
        reader_->open(source);
        while (reader_->next_entry()) { // the entry of a row whose text a byte 26 cuts
        }
        ListEnding end = reader_->ending();
        end.line += tail_row;
        end.ctrl_z_line += end.ctrl_z_line != 0 ? tail_row : 0;
        end.offset += tail_begin;
        return end;
    };
    MemorySource source(tail);
    ending = open_tail(source);
    end_findings_.clear();
    const auto keep = [this](const Finding& finding) { end_findings_.push_back(finding); };
    ListCheck check(keep);
    const auto entry_rows = static_cast<std::size_t>(entries);
    check.take_entries(entries, entries, entry_rows == 0 || rows_[entry_rows - 1].remark_empty);
    check.check_end(*reader_, ending);
    errors = entry_errors_ + check.outcome().counts.errors;
    warnings_ = entry_warnings_ + check.outcome().counts.warnings;

    MemorySource again(tail); // ztprog's own look behind the end, as far as it looks
    open_tail(again);
    std::array<char, rest_block_size> block;
    const EndOfList decided = end_of_list(*reader_, ending, block);
    reader_->close();
    StringWriter warnings(writer_buffer_size);
    for (const std::int16_t channel : without_slot_) {
        warn_no_slot(warnings.writer(), model.image_file, channel);
    }
    early_end_line = warn_end(warnings.writer(), model, decided);
    warning_text = warnings.take();
}

void ListAnalysis::finish(const ListDocument& list, const Model& model)
{
    row_flags = cross_flags_;
    // The line that ended the list, unless the text ran out, or a byte 26 cut it behind the
    // last entry's numbers.
    const bool cut_behind_last_entry =
        ending.reason == ListEnd::ctrl_z && ending.ctrl_z_line == entries;
    if (ending.reason != ListEnd::end_of_file && !cut_behind_last_entry && ending.line >= 1 &&
        ending.line <= list.row_count()) {
        std::uint8_t& flags = row_flags[static_cast<std::size_t>(ending.line - 1)];
        flags = static_cast<std::uint8_t>((flags & ~row_flag::how_read) | row_flag::ending);
    }
    for (const Finding& finding : end_findings_) {
        if (finding.line != 0 && finding.line <= list.row_count()) {
            std::uint8_t& flags = row_flags[static_cast<std::size_t>(finding.line - 1)];
            flags = with_severity(flags, worst_of(finding.severity));
        }
    }
    StringWriter counts(256);
    write_check_counts(counts.writer(), {entries, errors, warnings_});
    counts_line = counts.take();
    if (!counts_line.empty()) {
        counts_line.pop_back();
    }
    image.make_blank();
    for (std::size_t channel = 1; channel < last_line_.size(); ++channel) {
        if (const std::uint64_t line = last_line_[channel]; line != 0) {
            image.place_record(static_cast<std::int16_t>(channel),
                               rows_[static_cast<std::size_t>(line - 1)].record);
        }
    }
    slots.clear();
    for (const Slot slot : ImageSlots(image.bytes())) {
        SlotView view{slot.kind, slot.reading, 0, 0};
        if (slot.channel < last_line_.size()) {
            view.line = last_line_[slot.channel];
            view.replaced = replaced_[slot.channel];
        }
        slots.push_back(view);
    }
    StringWriter report(256);
    print_report(report.writer(), model.name, entries);
    const std::string text = report.take();
    report_.clear();
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t lf = std::min(text.find('\n', at), text.size());
        report_.push_back(text.substr(at, lf - at));
        at = lf + 1;
    }
}

std::size_t ListAnalysis::diagnostic_count() const
{
    return first_diagnostic_.back() + end_findings_.size();
}

std::uint64_t ListAnalysis::diagnostic_line(std::size_t index) const
{
    if (index >= first_diagnostic_.back()) {
        return end_findings_[index - first_diagnostic_.back()].line;
    }
    const auto after = std::upper_bound(first_diagnostic_.begin(), first_diagnostic_.end(), index);
    return static_cast<std::uint64_t>(after - first_diagnostic_.begin());
}

Diagnostic ListAnalysis::diagnostic(std::size_t index) const
{
    Finding finding;
    if (index >= first_diagnostic_.back()) {
        finding = end_findings_[index - first_diagnostic_.back()];
    } else {
        const std::uint64_t line = diagnostic_line(index);
        const auto row = static_cast<std::size_t>(line - 1);
        const RowReading& r = rows_[row];
        std::size_t at = index - first_diagnostic_[row];
        if (again_[row] != 0 && at == r.before_again) {
            finding = channel_again_finding(line, r.channel, again_[row]);
        } else {
            at -= again_[row] != 0 && at > r.before_again ? 1u : 0u;
            finding = r.findings[at];
            finding.line = line;
        }
    }
    std::string text = printed(list_name_, finding);
    return {std::move(finding), std::move(text)};
}

std::vector<Diagnostic> ListAnalysis::diagnostics_on(std::size_t row) const
{
    std::vector<Diagnostic> on;
    const std::uint64_t line = row + 1;
    const std::size_t entry_rows = first_diagnostic_.size() - 1;
    if (row < entry_rows) {
        for (std::size_t i = first_diagnostic_[row]; i < first_diagnostic_[row + 1]; ++i) {
            on.push_back(diagnostic(i));
        }
    }
    for (std::size_t i = 0; i < end_findings_.size(); ++i) {
        if (end_findings_[i].line == line) {
            on.push_back(diagnostic(first_diagnostic_.back() + i));
        }
    }
    return on;
}

std::vector<Diagnostic> ListAnalysis::diagnostics() const
{
    std::vector<Diagnostic> all;
    for (std::size_t i = 0; i < diagnostic_count(); ++i) {
        all.push_back(diagnostic(i));
    }
    return all;
}

std::size_t ListAnalysis::console_line_count() const
{
    return static_cast<std::size_t>(entries) + report_.size();
}

std::string ListAnalysis::console_line(std::size_t index) const
{
    if (index >= entries) {
        return report_[index - static_cast<std::size_t>(entries)];
    }
    StringWriter line(64);
    echo_record(line.writer(), rows_[index].record);
    std::string text = line.take();
    text.pop_back(); // the LF
    return text;
}

std::string ListAnalysis::console() const
{
    std::string text;
    for (std::size_t i = 0; i < console_line_count(); ++i) {
        text += console_line(i);
        text += '\n';
    }
    return text;
}

std::unique_ptr<ListAnalysis> analyse_list(const ListDocument& list, std::string_view list_name,
                                           std::string_view model)
{
    auto analysis = std::make_unique<ListAnalysis>();
    analysis->update(list, list_name, model);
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
