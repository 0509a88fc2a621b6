/*
 * Keeps the check of a list up to date while the list is edited, reading again just the changed
 * rows where it can follow the changes. update carries the row readings over, feeds them to
 * check_, settles how the list ends, and rebuilds the image, slots, counts and report. The
 * accessors answer from that state, so they hold for the list last given to update. Entries stand
 * one a row from the top: entry n is rows_[n], on line n + 1.
 */
#include "web/list_analysis.hpp"

#include "convert/conversion.hpp"
#include "inspect/check.hpp"
#include "inspect/text.hpp"
#include "platform/buffered_writer.hpp"
#include "platform/byte_stream.hpp"

#include <algorithm>
#include <array>

namespace zt::web {

namespace {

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

} // namespace

std::optional<Severity> worst_severity(std::uint8_t flags)
{
    // The severity is stored one higher so that 0 can mean no finding: a stored 2 is severity 1.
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
        row.record = encode_channel(line->entry);
        row.check = check_line(*line);
    }
    // Asking for a second entry drives the reader on to the row's end, so that ending() can tell a
    // row that simply ran out from one that stops the list. A row without an entry stops it too.
    row.ends = !row.entry || reader.next_entry() || reader.ending().reason != ListEnd::end_of_file;
    reader.close();
    return row;
}

ListAnalysis::ListAnalysis() : reader_(std::make_unique<ChannelListReader>()), check_(*this) {}

void ListAnalysis::update(const ListDocument& list, std::string_view list_name,
                          std::string_view model)
{
    std::optional<ReplacedRow> replaced = follow(list);
    list_name_ = list_name;
    const Model chosen = model_named(model).value_or(models.front());
    // The entries already taken stand when no row changed, or when the one replaced row can be
    // swapped in place; otherwise all are taken again from the readings.
    if (!taken_ || (replaced && !replace_entry(list, replaced->row, replaced->before))) {
        take_entries(list);
    }
    // Needed even when no row changed, because the model may be another.
    read_end(list, chosen);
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
            // The old reading is moved out here because the loop below overwrites it, and
            // replace_entry still needs it.
            replaced = ReplacedRow{one.at, std::move(rows_[one.at])};
        }
    }
    for (const RowSplice& splice : splices.value_or(std::span<const RowSplice>())) {
        if (splice.at + splice.removed > rows_.size()) {
            followed = false;
            break;
        }
        // Rows both removed and inserted are marked unread in place, and just the surplus is
        // erased or inserted. With at 10, removed 3 and inserted 1, row 10 is cleared and rows 11
        // and 12 are erased.
        const std::size_t same = std::min(splice.removed, splice.inserted);
        const auto at = rows_.begin() + static_cast<std::ptrdiff_t>(splice.at + same);
        std::fill(rows_.begin() + static_cast<std::ptrdiff_t>(splice.at), at, RowReading{});
        if (splice.removed > same) {
            rows_.erase(at, at + static_cast<std::ptrdiff_t>(splice.removed - same));
        } else {
            rows_.insert(at, splice.inserted - same, RowReading{});
        }
    }
    // Readings that no longer line up with the list's rows are all dropped, and clearing taken_
    // makes update take the entries anew.
    if (!followed || rows_.size() != list.row_count()) {
        rows_.assign(list.row_count(), RowReading{});
        taken_ = false;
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

void ListAnalysis::take_entries(const ListDocument& list)
{
    check_.clear();
    for (std::size_t row = 0; row < list.row_count(); ++row) {
        const RowReading& r = reading(list, row);
        // A row without an entry ends the list before it; a row with `ends` set still gives its
        // entry first.
        if (!r.entry) {
            break;
        }
        check_.take(r.check);
        ++entries_taken_;
        if (r.ends) {
            break;
        }
    }
    taken_ = true;
}

bool ListAnalysis::replace_entry(const ListDocument& list, std::size_t row,
                                 const RowReading& before)
{
    // A swap is right only while the number of entries stays the same. A row that ended the list,
    // before or now, changes which rows behind it count, so it needs a full take.
    if (row >= check_.outcome().counts.entries || !before.read || !before.entry || before.ends) {
        return false;
    }
    const RowReading& now = reading(list, row);
    if (!now.entry || now.ends) {
        return false;
    }
    check_.replace(row, now.check);
    return true;
}

void ListAnalysis::read_end(const ListDocument& list, const Model& model)
{
    entries = check_.outcome().counts.entries;
    const auto entry_rows = static_cast<std::size_t>(entries);
    // The tail starts at the last entry's own row if that row ends the list, else at the row after
    // it: with 3 entries, row 2 or row 3.
    const std::size_t tail_row = entry_rows - (entry_rows != 0 && rows_[entry_rows - 1].ends);
    const std::string_view text = list.text();
    // The pointer difference is an offset only because row_bytes views the same storage as text().
    // With no row left the tail is empty.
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
    ending_ = open_tail(source);
    check_.check_end(*reader_, ending_);

    MemorySource again(tail); // ztprog's own look behind the end, as far as it looks
    // Opened anew so that end_of_list starts where the entries stop, wherever check_end left the
    // reader.
    open_tail(again);
    std::array<char, rest_block_size> block;
    const EndOfList decided = end_of_list(*reader_, ending_, block);
    reader_->close();
    StringWriter warnings(writer_buffer_size);
    for (const std::uint32_t row : check_.rows_without_slot()) {
        warn_no_slot(warnings.writer(), model.image_file, rows_[row].check.channel);
    }
    warn_end(warnings.writer(), model, decided);
    warning_text = warnings.take();
}

void ListAnalysis::finish(const ListDocument& list, const Model& model)
{
    const CheckCounts& counts = check_.outcome().counts;
    errors = counts.errors;
    // The line that ended the list, unless the text ran out, or a byte 26 cut it behind the
    // last entry's numbers.
    const bool cut_behind_last_entry =
        ending_.reason == ListEnd::ctrl_z && ending_.ctrl_z_line == entries;
    ending_row_ = ending_.reason != ListEnd::end_of_file && !cut_behind_last_entry &&
                          ending_.line >= 1 && ending_.line <= list.row_count()
                      ? static_cast<std::size_t>(ending_.line - 1)
                      : nothing_replaced;
    StringWriter counts_text(256);
    write_check_counts(counts_text.writer(), counts);
    counts_line = counts_text.take();
    if (!counts_line.empty()) {
        counts_line.pop_back();
    }
    // Starting from blank clears the slots of channels whose rows have gone. A slot_line of 0
    // means that no line fills the channel.
    image.make_blank();
    for (std::int16_t channel = 1; channel <= highest_channel; ++channel) {
        if (const std::uint64_t line = check_.slot_line(channel); line != 0) {
            image.place_record(channel, rows_[static_cast<std::size_t>(line - 1)].record);
        }
    }
    slots.clear();
    for (const Slot slot : ImageSlots(image.bytes())) {
        const auto channel = static_cast<std::int16_t>(slot.channel);
        slots.push_back(
            {slot.kind, slot.reading, check_.slot_line(channel), check_.lines_replaced(channel)});
    }
    StringWriter report(256);
    print_report(report.writer(), model.name, entries);
    const std::string text = report.take();
    report_.clear();
    for (std::size_t at = 0; at < text.size();) {
        // A last line without an LF runs to the end of the text, and an LF at the very end adds no
        // empty line.
        const std::size_t lf = std::min(text.find('\n', at), text.size());
        report_.push_back(text.substr(at, lf - at));
        at = lf + 1;
    }
}

std::uint8_t ListAnalysis::row_flags(std::size_t row) const
{
    std::uint8_t flags = row_flag::unread;
    if (row < entries) {
        flags = check_.replaced(row) ? row_flag::replaced : row_flag::entry;
    }
    // The ending replaces how the row was read; the severity goes into the bits above, one higher,
    // as worst_severity expects it.
    if (row == ending_row_) {
        flags = static_cast<std::uint8_t>((flags & ~row_flag::how_read) | row_flag::ending);
    }
    if (const std::optional<Severity> worst = check_.worst_on(row + 1)) {
        flags = static_cast<std::uint8_t>(flags | (static_cast<unsigned>(*worst) + 1)
                                                      << row_flag::severity_shift);
    }
    return flags;
}

Diagnostic ListAnalysis::diagnostic(std::size_t index) const
{
    Finding finding = check_.finding(index);
    std::string text = printed(list_name_, finding);
    return {std::move(finding), std::move(text)};
}

std::vector<Diagnostic> ListAnalysis::diagnostics_on(std::size_t row) const
{
    std::vector<Diagnostic> on;
    const std::size_t end = check_.first_finding_from(row + 2);
    for (std::size_t i = check_.first_finding_from(row + 1); i < end; ++i) {
        on.push_back(diagnostic(i));
    }
    return on;
}

std::size_t ListAnalysis::console_line_count() const
{
    return static_cast<std::size_t>(entries) + report_.size();
}

std::string ListAnalysis::console_line(std::size_t index) const
{
    // Behind the entries' echoes the index counts into the report, so it must be below
    // console_line_count().
    if (index >= entries) {
        return report_[index - static_cast<std::size_t>(entries)];
    }
    StringWriter line(64);
    echo_record(line.writer(), rows_[index].record);
    std::string text = line.take();
    text.pop_back(); // the LF
    return text;
}

} // namespace zt::web
