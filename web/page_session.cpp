/*
 * Carries out the page's requests on one list and up to two images, and words the sentences that
 * go with the answers. A request that replaces or edits the list goes through editor_ and returns
 * an Outcome whose `changed` tells the caller to pass true to shown(). shown() then runs
 * analyse(), which brings analysis_ up to date, and only after that reads the rows, diagnostics
 * and echo lines from it. The const readers never analyse, so after an edit they lag behind until
 * analyse() runs. Opened images live apart from the list and its analysis, and are compared only
 * when a report is asked for.
 */
#include "web/page_session.hpp"

#include "inspect/count_words.hpp"
#include "inspect/sum.hpp"
#include "web/csv_table.hpp"
#include "web/file_kinds.hpp"
#include "web/image_view.hpp"
#include "web/list_document.hpp"

#include <algorithm>
#include <numeric>

namespace zt::web {
namespace {

// Views the text's own storage without copying, so the span must not outlive the text it was made
// from.
std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

constexpr std::string_view table_suffix = ".csv"; // the list saved as a table
// Starts with a space because it is appended straight after the full stop of a status.
constexpr std::string_view undo_hint =
    " The list it replaced had changes not downloaded: Undo (Ctrl+Z) brings it back.";

Outcome changed_if(bool changed)
{
    Outcome outcome;
    outcome.changed = changed;
    return outcome;
}

// Leaves `changed` false: the callers refuse before they touch the list or the images, so there is
// nothing to analyse again.
Outcome refusal(std::string why)
{
    Outcome outcome;
    outcome.refused = std::move(why);
    return outcome;
}

bool same_slot(const SlotView& a, const SlotView& b)
{
    return a.kind == b.kind && a.reading == b.reading && a.line == b.line &&
           a.replaced == b.replaced;
}

// `index` counts from 0, while the description it builds counts channels from 1.
SlotLine slot_line(std::size_t index, const SlotView& view, bool differs)
{
    return {view, differs, slot_description(index, view, differs)};
}

// How ztprog reads a row, in words.
std::string reading_of_row(std::string_view line, const RowCells& cells, std::uint8_t flags)
{
    // The position in the list is settled before the line is parsed: a line behind the end may
    // look like a good entry, and must still be described as not read.
    switch (flags & row_flag::how_read) {
    case row_flag::ending:
        return "the list ends at this line: ztprog reads no line from here on";
    case row_flag::unread:
        return "not read: it stands behind the end of the list";
    default:
        break;
    }
    const LineParts parts = split_line(line);
    // Without a parsed entry there are no values to quote, so the description stays general.
    if (!parts.entry) {
        return "read as an entry";
    }
    std::string text = "read as channel " + std::to_string(parts.entry->channel) +
                       ", first value " + std::to_string(parts.entry->first_value) +
                       ", second value " + std::to_string(parts.entry->second_value);
    const std::string& remark = cells[remark_cell];
    if (!remark.empty()) {
        text += ", remark \"";
        text += remark;
        text += '"';
    }
    // Tested apart from the how_read bits, since it adds a clause to a line that was read instead
    // of choosing how it was read.
    if ((flags & row_flag::replaced) != 0) {
        text += "; a later line for the same channel replaces it";
    }
    return text;
}

// Reads `changed`, `sorted` and `repeated`, so all three must be set before the call. With
// repeated channels 3 and 7 it adds " Channels 3, 7 stand on more than one line"; with 3 alone, "
// Channel 3 stands".
std::string sort_status(const SortOutcome& sort)
{
    if (!sort.changed) {
        return "Nothing to sort: the list has fewer than two lines that ztprog reads.";
    }
    std::string text = "Sorted the " + std::to_string(sort.sorted) +
                       " lines that ztprog reads by channel; the echo follows the new order.";
    if (!sort.repeated.empty()) {
        const bool one = sort.repeated.size() == 1;
        text += one ? " Channel " : " Channels ";
        for (std::size_t i = 0; i < sort.repeated.size(); ++i) {
            text += (i == 0 ? "" : ", ") + std::to_string(sort.repeated[i]);
        }
        text += one ? " stands" : " stand";
        text += " on more than one line: those lines keep their order, so the later one still "
                "gives the slot.";
    }
    return text + " Undo puts the order back.";
}

} // namespace

// An unknown separator gives an empty name, while separator_named() falls back to a comma for an
// unknown name, so the two are inverses only for the characters in separator_names.
std::string_view separator_name(char separator)
{
    for (const auto& [c, name] : separator_names) {
        if (c == separator) {
            return name;
        }
    }
    return {};
}

char separator_named(std::string_view name)
{
    for (const auto& [c, separator] : separator_names) {
        if (separator == name) {
            return c;
        }
    }
    return ',';
}

std::string slot_description(std::size_t index, const SlotView& slot, bool differs)
{
    std::string text = "Channel " + std::to_string(index + 1) + ": ";
    switch (slot.kind) {
    case SlotKind::placed:
        text += "first value " + std::to_string(slot.reading.first_value) + ", second value " +
                std::to_string(slot.reading.second_value);
        break;
    case SlotKind::blank:
        text += "blank";
        break;
    case SlotKind::malformed:
        text += "malformed";
        break;
    }
    if (slot.line != 0) {
        text += ", from line " + std::to_string(slot.line);
    }
    if (slot.replaced != 0) {
        text += ", which replaces " + count_of(slot.replaced, "earlier line", "earlier lines");
    }
    if (differs) {
        text += "; differs from the image it is compared with";
    }
    return text;
}

std::string image_note(std::size_t placed, std::size_t slots, std::uint64_t errors)
{
    std::string text =
        placed == 0 ? std::string("No channels") : count_of(placed, "channel", "channels");
    text += " placed in the " + std::to_string(slots) + " slots";
    if (errors != 0) {
        text += "; the list has " + count_of(errors, "error", "errors") +
                ": the image is made all the same, as ztprog makes it";
    }
    return text + '.';
}

// Reports a change even when the same model is chosen again, so the list is analysed and summed up
// after each call.
Outcome PageSession::set_model(std::string_view name)
{
    model_ = model_named(name).value_or(models.front());
    return changed_if(true);
}

// An unnamed list goes by the model's own file name, so its name follows a change of model.
std::string PageSession::list_name() const
{
    return editor_.name().empty() ? std::string(model_.list_file) : editor_.name();
}

// Call it after the editor has taken the new list, because the name and the row count are read
// from editor_. It always sets `replaced_changes`, which is why callers that write their own
// status can dereference it without a check.
Outcome PageSession::replaced(bool had_changes) const
{
    Outcome outcome = changed_if(true);
    outcome.replaced_changes = had_changes;
    const std::string lines = count_of(editor_.document().row_count(), "line", "lines");
    outcome.status = editor_.name().empty() ? "The list: " + lines + '.'
                                            : "Opened " + editor_.name() + ": " + lines + '.';
    if (had_changes) {
        outcome.status += undo_hint;
    }
    return outcome;
}

Outcome PageSession::open_list(std::string_view bytes, std::string_view name, bool dropped)
{
    // The content is judged before the name: only bytes recognised as text go on to the test for a
    // table, and a file refused here leaves the open list as it was.
    const ListFileKind kind = kind_of_list_file(bytes_of(bytes));
    // A dropped image becomes image 0, and the list is not touched. The same file given without
    // dropping falls through to the refusal below.
    if (kind == ListFileKind::image && dropped) {
        return open_image(0, bytes, name);
    }
    if (kind != ListFileKind::text) {
        return refusal(refusal_of_list(name, kind));
    }
    if (!is_csv_name(name)) {
        Outcome outcome = replaced(editor_.replace(std::string(bytes), name, true));
        // Pasted text has no name to quote, so the general status is written over, and the undo
        // hint has to be added again.
        if (name.empty()) {
            outcome.status = "Opened the pasted list: " +
                             count_of(editor_.document().row_count(), "line", "lines") + '.' +
                             (*outcome.replaced_changes ? std::string(undo_hint) : "");
        }
        return outcome;
    }
    return open_table(bytes, name, true);
}

Outcome PageSession::open_table(std::string_view bytes, std::string_view name, bool find_header)
{
    const CsvTable table = table_of_csv(bytes, find_header);
    const bool had_changes = editor_.replace_with_rows(table.rows, name, true);
    const bool headed = !table.header_in_own_words.empty();
    // Read after the replacement, so that it is the number of the list just opened. 0 stands for
    // no such table; the bytes are kept only when the header was in words of its own, since
    // header_as_line() alone needs them.
    headed_list_ = headed ? editor_.list_number() : 0;
    headed_table_ = headed ? std::string(bytes) : std::string();
    headed_name_ = name;
    Outcome outcome = changed_if(true);
    outcome.replaced_changes = had_changes;
    outcome.separator = std::string(separator_name(table.separator));
    outcome.header = table.header;
    outcome.header_taken = header_taken(table);
    outcome.status = "Opened " + std::string(name) + " as a table (" + *outcome.separator +
                     " separated, " + (table.header ? "with" : "without") +
                     " a header row): " + count_of(editor_.document().row_count(), "line", "lines") +
                     '.' + (had_changes ? std::string(undo_hint) : "");
    return outcome;
}

Outcome PageSession::header_as_line()
{
    // Refuses when no table is remembered, and also when another list has been opened since, which
    // would otherwise be replaced by the old table.
    if (headed_list_ == 0 || headed_list_ != editor_.list_number()) {
        return refusal("The list opened from that table is no longer open: open the table again.");
    }
    // Both values are taken into locals because open_table() receives views and assigns
    // headed_table_ and headed_name_ while it still uses them; views of the members themselves
    // would change under it.
    const std::string bytes = std::move(headed_table_);
    const std::string name = headed_name_;
    return open_table(bytes, name, false);
}

Outcome PageSession::restore_list(std::string_view bytes, std::string_view name)
{
    Outcome outcome = replaced(editor_.replace(std::string(bytes), name, false));
    // Written over the status of replaced(), which leaves out the undo hint; `replaced_changes`
    // still tells whether there were changes.
    outcome.status = "Restored " + list_name() + ": " +
                     count_of(editor_.document().row_count(), "line", "lines") + '.';
    return outcome;
}

Outcome PageSession::new_list()
{
    // Empty text under an empty name is the state analyse() treats as quiet, so the new list shows
    // no counts and no diagnostics until it is typed in.
    Outcome outcome = replaced(editor_.replace({}, {}, false));
    outcome.status = "A new, empty list." + std::string(*outcome.replaced_changes ? undo_hint : "");
    return outcome;
}

Outcome PageSession::edit_image_as_list()
{
    // With no image opened the answer is a default Outcome: nothing changed and nothing to say.
    if (!images_[0]) {
        return {};
    }
    ListedImage listed = listed_image(bytes_of(images_[0]->bytes), images_[0]->name);
    // The list gets no name of its own, so list_name() gives the model's list file and not the
    // image's name.
    Outcome outcome = replaced(editor_.replace(std::move(listed.list), {}, false));
    outcome.complaints = std::move(listed.complaints);
    outcome.status =
        "The image is now the list: " + count_of(editor_.document().row_count(), "line", "lines") +
        '.' + (*outcome.replaced_changes ? std::string(undo_hint) : "");
    return outcome;
}

SortOutcome PageSession::sort_by_channel()
{
    // The editor is told how many lines ztprog reads by the last analysis, so that analysis must
    // be of the list as it now stands. Before the first one the count is 0.
    const std::uint64_t entries = analysis_ ? analysis_->entries : 0;
    SortOutcome sort;
    sort.changed = editor_.sort_by_channel(editor_.list_number(), static_cast<std::size_t>(entries),
                                           sort.repeated);
    sort.sorted = sort.changed ? entries : 0;
    // Comes last, since the sentence is built from the fields filled above.
    sort.status = sort_status(sort);
    return sort;
}

// A successful undo leaves the status empty; only an empty history is put into words.
Outcome PageSession::undo()
{
    Outcome outcome = changed_if(editor_.undo());
    if (!outcome.changed) {
        outcome.status = "Nothing to undo.";
    }
    return outcome;
}

Outcome PageSession::redo()
{
    Outcome outcome = changed_if(editor_.redo());
    if (!outcome.changed) {
        outcome.status = "Nothing to redo.";
    }
    return outcome;
}

Outcome PageSession::mark_saved()
{
    // The text stays the same, but the change is reported so that a new summary carries the
    // `unsaved` state to the page.
    editor_.mark_saved();
    return changed_if(true);
}

// Each call also moves slots_sent_ on, so `changed_slots` holds the differences since the previous
// call, and a slot is reported once for each change.
Summary PageSession::analyse()
{
    const ListDocument& list = editor_.document();
    Summary s;
    s.list_name = list_name();
    // Created on first use; until then the null pointer tells the const readers that there is no
    // analysis to read.
    if (!analysis_) {
        analysis_ = std::make_unique<ListAnalysis>();
    }
    analysis_->update(list, s.list_name, model_.name);
    const ListAnalysis& a = *analysis_;
    // A list begun here and not yet typed in is told nothing: there is nothing to check yet.
    quiet_ = editor_.name().empty() && list.text().empty();
    s.list = editor_.list_number();
    s.rows = list.row_count();
    s.entries = a.entries;
    s.errors = a.errors;
    // A quiet list hides its counts and diagnostics, but its echo lines are still counted below
    // and shown by console().
    s.counts = quiet_ ? std::string() : a.counts_line;
    s.diagnostics = quiet_ ? 0 : a.diagnostic_count();
    s.console_lines = a.console_line_count();
    s.warning_text = a.warning_text;
    s.model = model_.name;
    s.image_file = model_.image_file;
    s.list_file = model_.list_file;
    s.table_file = std::string(model_.name) + std::string(table_suffix);
    s.image_slots = a.slots.size();
    s.crlf = list.line_end() == "\r\n";
    s.can_undo = editor_.can_undo();
    s.can_redo = editor_.can_redo();
    s.unsaved = editor_.has_unsaved_changes();
    const auto placed = static_cast<std::size_t>(
        std::count_if(a.slots.begin(), a.slots.end(),
                      [](const SlotView& v) { return v.kind == SlotKind::placed; }));
    s.image_note = image_note(placed, a.slots.size(), a.errors);
    s.image_sums = sums_text(sums_of(a.image.bytes()));
    // The first summary compares with an empty slots_sent_, so it sends all the slots. When the
    // lengths differ, `resized` also keeps the loop from indexing slots_sent_, which may be the
    // shorter one.
    const bool resized = slots_sent_.size() != a.slots.size();
    for (std::size_t i = 0; i < a.slots.size(); ++i) {
        if (resized || !same_slot(slots_sent_[i], a.slots[i])) {
            s.changed_slots.emplace_back(i, slot_line(i, a.slots[i], false));
        }
    }
    // Replaced only after the loop, which still needs the old slots to compare with.
    slots_sent_ = a.slots;
    return s;
}

Shown PageSession::shown(bool changed, const InSight& sight)
{
    Shown shown;
    // Has to come before the three reads below: they take flags, messages and echo lines from
    // analysis_, which would otherwise describe the list before the change.
    if (changed) {
        shown.summary = analyse();
    }
    shown.rows = rows(sight.first_row, sight.rows);
    shown.diagnostics = diagnostics(sight.first_diagnostic, sight.diagnostics);
    shown.console = console(sight.first_console_line, sight.console_lines);
    return shown;
}

std::vector<RowView> PageSession::rows(std::size_t first, std::size_t count) const
{
    std::vector<RowView> views;
    const ListDocument& list = editor_.document();
    // `count` is cut to the row count before it is added, so that a huge one cannot wrap the sum.
    // With 3 rows, first 1 and the largest count, the end is min(3, 1 + 3) = 3; a `first` beyond
    // the list gives no rows.
    const std::size_t end = std::min(list.row_count(), first + std::min(count, list.row_count()));
    for (std::size_t row = first; row < end; ++row) {
        RowView view;
        view.cells = list.cells(row);
        for (std::size_t cell = 0; cell < cell_count; ++cell) {
            view.problems[cell] = cell_problem(view.cells, cell);
        }
        // Without an analysis a row still shows its cells and their problems, which need only the
        // document, but carries no flags and no messages.
        view.flags = analysis_ ? analysis_->row_flags(row) : 0;
        view.reading = reading_of_row(list.row(row), view.cells, view.flags);
        if (analysis_) {
            view.messages = analysis_->diagnostics_on(row);
        }
        views.push_back(std::move(view));
    }
    return views;
}

std::vector<Diagnostic> PageSession::diagnostics(std::size_t first, std::size_t count) const
{
    std::vector<Diagnostic> shown;
    if (analysis_ && !quiet_) {
        const std::size_t all = analysis_->diagnostic_count();
        // Compares `i - first` with `count` instead of computing `first + count`, which could
        // overflow; `i` never falls below `first`.
        for (std::size_t i = first; i < all && i - first < count; ++i) {
            shown.push_back(analysis_->diagnostic(i));
        }
    }
    return shown;
}

std::vector<std::string> PageSession::console(std::size_t first, std::size_t count) const
{
    std::vector<std::string> lines;
    if (analysis_) {
        const std::size_t all = analysis_->console_line_count();
        for (std::size_t i = first; i < all && i - first < count; ++i) {
            lines.push_back(analysis_->console_line(i));
        }
    }
    return lines;
}

std::optional<Diagnostic> PageSession::problem_after(std::size_t row) const
{
    // Leaving here when there are no diagnostics guarantees that index 0 exists for the wrap to
    // the first one below.
    if (!analysis_ || quiet_ || analysis_->diagnostic_count() == 0) {
        return std::nullopt;
    }
    // The diagnostics stand in line order: the first on a line after row + 1, or the first.
    const std::size_t next = analysis_->first_diagnostic_from(row + 2);
    return analysis_->diagnostic(next == analysis_->diagnostic_count() ? 0 : next);
}

PageSession::CopiedRows PageSession::tab_separated(std::size_t first, std::size_t count) const
{
    std::string text;
    std::size_t rows = 0;
    const ListDocument& list = editor_.document();
    for (std::size_t row = first; row < list.row_count() && row - first < count; ++row) {
        const RowCells cells = list.cells(row);
        for (std::size_t cell = 0; cell < cell_count; ++cell) {
            text += cells[cell];
            // Empty cells keep their TABs, so each row has the same number of columns: "2 433125
            // 1450" ends with a TAB for its empty remark and then a newline.
            text += cell + 1 < cell_count ? '\t' : '\n';
        }
        ++rows;
    }
    // Counts the rows really copied, which are fewer than `count` when the range runs past the end
    // of the list.
    return {std::move(text),
            "Copied " + count_of(rows, "line, its", "lines, their") + " cells separated by tabs."};
}

std::string PageSession::table_text(std::string_view separator, bool header) const
{
    return csv_of(editor_.document(), separator_named(separator), header);
}

// The span points into the analysis and is not a copy: use it before the next analyse(). It is
// empty while nothing has been analysed.
std::span<const std::uint8_t> PageSession::image() const
{
    return analysis_ ? analysis_->image.bytes() : std::span<const std::uint8_t>();
}

PageCard PageSession::card()
{
    // The lines below dereference analysis_, so one must exist. The card joins the current
    // document with that analysis, so after an edit analyse() must have run for the two to agree.
    if (!analysis_) {
        analyse();
    }
    return {channel_card(editor_.document(), *analysis_), model_.name, list_name(),
            model_.image_file, quiet_ ? std::string() : analysis_->counts_line};
}

Outcome PageSession::open_image(std::size_t which, std::string_view bytes, std::string_view name)
{
    const ImageFileKind kind = kind_of_image_file(bytes_of(bytes));
    if (kind != ImageFileKind::image) {
        return refusal(refusal_of_image(name, kind, bytes_of(bytes)));
    }
    // The remainder keeps any `which` inside the two places: 2 is taken as 0 and 3 as 1. A refused
    // file has already returned, so the image opened earlier stays.
    images_[which % 2] = OpenedImage{std::string(name), std::string(bytes)};
    Outcome outcome;
    outcome.image = true;
    outcome.status = "Opened " + std::string(name) + " as an image.";
    return outcome;
}

std::optional<ImageReport> PageSession::image_report() const
{
    // The report is about image 0; a compared image alone gives none.
    if (!images_[0]) {
        return std::nullopt;
    }
    const OpenedImage& image = *images_[0];
    ImageReport report;
    report.name = image.name;
    report.size = image.bytes.size();
    report.show = shown_image(bytes_of(image.bytes));
    report.names = image.name + '.';
    std::vector<std::size_t> marked;
    if (images_[1]) {
        const std::string& other = images_[1]->name;
        ImageDifference difference =
            image_difference(bytes_of(image.bytes), bytes_of(images_[1]->bytes), other);
        // Copied before the channels are moved into the report, and sorted because binary_search()
        // below requires it.
        marked = difference.channels;
        std::sort(marked.begin(), marked.end());
        report.names = "A: " + image.name + " (opened), B: " + other + " (compared with it).";
        report.compare = ImageReport::Comparison{
            other,
            std::move(difference.text),
            verdict_of(difference.comparison, image.name, other),
            std::move(difference.channels),
            "ztimage diff " + image.name + ' ' + other,
            "Each line: what a slot holds in A (" + image.name + ") -> what it holds in B (" +
                other + "); \"absent\": that image is too short to hold the slot."};
    }
    for (const Slot slot : ImageSlots(bytes_of(image.bytes))) {
        // The size before the push is the index of this slot. The marked channels count from 1, so
        // slot index 2 differs when 3 is marked; with no compared image nothing is marked.
        const std::size_t i = report.slots.size();
        const bool differs = std::binary_search(marked.begin(), marked.end(), i + 1);
        // An opened image has no list behind it, so line and replaced count are 0 and the
        // description leaves both out.
        report.slots.push_back(slot_line(i, {slot.kind, slot.reading, 0, 0}, differs));
    }
    return report;
}

} // namespace zt::web
