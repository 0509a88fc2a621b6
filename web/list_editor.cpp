/*
 * Checks each edit against the open list, applies it to the document and keeps the inverse change,
 * so that the edit can be taken back. The methods that edit rows test the list number and the
 * range, change list_ and hand the inverse to record, which pushes a step, drops the redo steps
 * and gives the list a new version. Later keys in one cell skip record and share the first key's
 * step. undo and redo move steps between two stacks, and take_back turns each into its own inverse
 * on the way.
 */
#include "web/list_editor.hpp"

#include "channels/channel_list_reader.hpp"

#include <algorithm>
#include <charconv>
#include <memory>

namespace zt::web {

namespace {

// A whole number as typed, however many digits it has: the reader cuts a channel to its low
// 16 bits, but a fill counts on from what the person sees.
struct TypedNumber {
    bool negative = false;
    std::string digits; // without leading zeros; "0" for zero, which is never negative
};

// The number a channel cell holds, when it is a whole number the reader reads as a line's first
// number: a minus, then a plus, each optional, then digits.
std::optional<TypedNumber> typed_number(const std::string& cell)
{
    // The cell is tried as the first number of a made-up line with zeros behind it, so the reader
    // itself decides what counts as a channel. A cell such as x gives no number.
    if (cell.empty() || !split_line(cell + " 0 0").entry ||
        !cell_problem({cell, "0", "0", ""}, 0).empty()) {
        return std::nullopt;
    }
    TypedNumber number;
    std::size_t at = 0;
    number.negative = cell[at] == '-';
    if (number.negative) {
        ++at;
    }
    if (cell[at] == '+') {
        ++at;
    }
    // For 007 this finds the 7, and for -+100 the search starts behind both signs. A cell of zeros
    // alone finds nothing and becomes "0", and the next lines then take its minus away.
    const std::size_t first = cell.find_first_not_of('0', at);
    number.digits = first == std::string::npos ? "0" : cell.substr(first);
    number.negative = number.negative && number.digits != "0";
    return number;
}

// The number after `number`: one more, toward zero for a negative one.
void count_on(TypedNumber& number)
{
    std::string& digits = number.digits;
    const char carry = number.negative ? '0' : '9'; // the digit that turns over
    std::size_t at = digits.size();
    // Trailing digits turn over until one can take the step: 1299 becomes 1300, while for -100 the
    // digits 100 become 099 and are shortened to 99 below.
    while (at != 0 && digits[at - 1] == carry) {
        digits[--at] = number.negative ? '9' : '0';
    }
    if (at == 0) {
        digits.insert(digits.begin(), '1'); // a negative number never turns over every digit
    } else {
        digits[at - 1] = static_cast<char>(digits[at - 1] + (number.negative ? -1 : 1));
    }
    if (digits.size() > 1 && digits.front() == '0') {
        digits.erase(digits.begin());
    }
    // -1 ends up as 0 and must lose its minus here: left negative, the next call would turn the 0
    // to 9, put a 1 before it and make -19.
    number.negative = number.negative && digits != "0";
}

std::string text_of(const TypedNumber& number)
{
    return number.negative ? "-" + number.digits : number.digits;
}

} // namespace

bool ListEditor::replace(std::string text, std::string_view name, bool from_file)
{
    ListDocument list;
    list.assign(std::move(text));
    return replace_document(std::move(list), name, from_file);
}

bool ListEditor::replace_with_rows(const std::vector<RowCells>& rows, std::string_view name,
                                   bool from_file)
{
    ListDocument list;
    list.assign_rows(rows);
    return replace_document(std::move(list), name, from_file);
}

bool ListEditor::replace_document(ListDocument list, std::string_view name, bool from_file)
{
    // Asked before list_ is moved out, since the answer depends on its text.
    const bool had_changes = has_unsaved_changes();
    WholeList before{std::move(list_), std::move(name_), number_};
    list_ = std::move(list);
    name_ = name;
    // The counter is not turned back when an undo restores an older number_, so a new list does
    // not take the number of one that undo or redo can still bring back.
    number_ = ++lists_made_;
    record(std::move(before));
    // Has to follow record, which gives the new list the version that mark_saved notes.
    if (from_file) {
        mark_saved();
    }
    return had_changes;
}

bool ListEditor::has_unsaved_changes() const
{
    if (list_.text().empty()) {
        return false; // an empty list holds no work to lose
    }
    // Undo and redo restore version numbers too, so a list brought back to a saved state is
    // recognised without comparing any text.
    return std::find(saved_.begin(), saved_.end(), version_) == saved_.end();
}

bool ListEditor::is_open(std::uint64_t list, std::size_t row) const
{
    // A row that passes is below the row count, so callers can subtract it from that count without
    // wrapping.
    return list == number_ && row < list_.row_count();
}

bool ListEditor::record(std::variant<RowsChange, WholeList> undo)
{
    const auto* rows = std::get_if<RowsChange>(&undo);
    // The change is already applied here. If the list still holds the rows that stood there
    // before, nothing changed, and the redo steps and the version are left alone. A replaced whole
    // list is not compared and makes a step each time.
    if (rows != nullptr && list_.holds(*rows)) {
        typing_.reset();
        return false; // the list is as it was: nothing to undo
    }
    undo_.push_back({std::move(undo), version_});
    redo_.clear();
    version_ = ++versions_made_;
    typing_.reset();
    trim_history();
    return true;
}

void ListEditor::trim_history()
{
    const auto size_of = [](const Step& step) {
        const auto* rows = std::get_if<RowsChange>(&step.change);
        return rows ? rows->rows.bytes.size() : std::get<WholeList>(step.change).list.text().size();
    };
    std::size_t bytes = 0;
    std::size_t keep = 0; // how many of the newest steps fit
    for (auto step = undo_.rbegin(); step != undo_.rend(); ++step, ++keep) {
        bytes += size_of(*step);
        // The newest step stays however large it is. With a bound of 25 bytes and steps of 11
        // bytes, the sums run 11, 22, 33, so the third step breaks off and keep is 2.
        if (keep != 0 && (keep == bounds_.steps || bytes > bounds_.bytes)) {
            break;
        }
    }
    undo_.erase(undo_.begin(), undo_.end() - static_cast<std::ptrdiff_t>(keep));
}

// Needs typing_base_ and typing_base_valid_ set for this row by the caller. If neither the base
// line with one cell changed nor a line rebuilt from the cells reads back as the cells wanted, the
// cells are given back beside the line; a null pointer means the line is enough.
std::pair<std::string, TypedCells> ListEditor::edited_row(std::size_t row, std::size_t cell,
                                                          std::string_view text) const
{
    RowCells cells = list_.cells(row);
    cells[cell] = text;
    if (typing_base_valid_) { // the line keeps its spacing where it reads back as the cells
        std::string line = with_cell(typing_base_, cell, text);
        if (cells_of(line) == cells) {
            return {std::move(line), nullptr};
        }
    }
    std::string line = line_of_cells(cells);
    if (cells_of(line) == cells) {
        return {std::move(line), nullptr};
    }
    return {std::move(line), std::make_shared<const RowCells>(std::move(cells))};
}

bool ListEditor::set_cell(std::uint64_t list, std::size_t row, std::size_t cell,
                          std::string_view text, bool fresh)
{
    if (!is_open(list, row) || cell >= cell_count) {
        return false;
    }
    std::string one_line(text);
    std::replace(one_line.begin(), one_line.end(), '\n', ' '); // a cell is one line
    const bool same_typing = !fresh && typing_ && typing_->row == row && typing_->cell == cell &&
                             typing_->version == version_;
    if (!same_typing) {
        // Read before replace_row changes the row, and kept for the whole run of keys: a
        // half-typed text may cost the line its spacing, and the base restores it once the text
        // reads back again.
        typing_base_valid_ = list_.typed(row) == nullptr;
        typing_base_ = list_.row(row);
    }
    auto [line, typed] = edited_row(row, cell, one_line);
    RowsChange undo = list_.replace_row(row, line, std::move(typed));
    if (!same_typing) {
        if (record(std::move(undo))) {
            typing_ = TypingPlace{row, cell, version_};
        }
        return true;
    }
    // typing_ is only set while the first key's step is the newest, so the back of undo_ holds the
    // row from before the run; the later key's own undo is dropped.
    const auto* began = std::get_if<RowsChange>(&undo_.back().change);
    if (began != nullptr && list_.holds(*began)) { // typed back to the row as it was
        // With the old version back, a list that was saved before the typing counts as saved
        // again.
        version_ = undo_.back().version;
        undo_.pop_back();
        typing_.reset();
        return true;
    }
    redo_.clear();
    version_ = ++versions_made_; // the step that began with the first key undoes them all
    typing_ = TypingPlace{row, cell, version_};
    return true;
}

bool ListEditor::paste_rows(std::uint64_t list, std::size_t at, std::string_view text)
{
    const std::vector<std::string> lines = lines_of_pasted_text(text);
    // The row count itself is allowed as a place and puts the rows behind the last one.
    if (list != number_ || at > list_.row_count() || lines.empty()) {
        return false;
    }
    // Pasted onto an empty row, the rows take its place.
    const bool onto_empty = at < list_.row_count() && line_of_cells(list_.cells(at)).empty();
    record(list_.apply({at, onto_empty ? 1u : 0u, list_.run_of_lines(lines)}));
    return true;
}

bool ListEditor::add_row(std::uint64_t list, std::size_t at)
{
    if (list != number_ || at > list_.row_count()) {
        return false;
    }
    record(list_.insert_rows(at, {std::string()}));
    return true;
}

bool ListEditor::delete_rows(std::uint64_t list, std::size_t first, std::size_t count)
{
    // Comparing count with the rows left, not first + count with the total, keeps a huge count
    // from wrapping around.
    if (!is_open(list, first) || count == 0 || count > list_.row_count() - first) {
        return false;
    }
    record(list_.erase_rows(first, count));
    return true;
}

bool ListEditor::move_rows(std::uint64_t list, std::size_t first, std::size_t count, std::size_t to)
{
    // The block must fit whole where it lands: with 4 rows and a count of 2, to may be 0, 1 or 2,
    // but not first itself.
    if (!is_open(list, first) || count == 0 || count > list_.row_count() - first ||
        to > list_.row_count() - count || to == first) {
        return false;
    }
    record(list_.move_rows(first, count, to));
    return true;
}

bool ListEditor::sort_by_channel(std::uint64_t list, std::size_t entries,
                                 std::vector<std::int64_t>& repeated)
{
    repeated.clear();
    entries = std::min(entries, list_.row_count());
    if (list != number_ || entries < 2) {
        return false;
    }
    std::vector<std::pair<std::int64_t, std::size_t>> order;
    for (std::size_t row = 0; row < entries; ++row) {
        const LineParts parts = split_line(list_.row(row));
        // A row that reads as no entry gets the largest key and lands behind the entries; the loop
        // below leaves that key out of repeated.
        order.emplace_back(parts.entry ? parts.entry->channel : INT64_MAX, row);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < order.size(); ++i) {
        const std::int64_t channel = order[i].first;
        // Equal channels are neighbours now. The look at repeated.back() keeps a channel that
        // stands on three rows from being listed twice.
        if (channel == order[i - 1].first && channel != INT64_MAX &&
            (repeated.empty() || repeated.back() != channel)) {
            repeated.push_back(channel);
        }
    }
    RowRun run;
    for (const auto& [channel, row] : order) {
        list_.add_row_to(run, row);
    }
    record(list_.apply({0, entries, std::move(run)}));
    return true;
}

bool ListEditor::fill_down(std::uint64_t list, std::size_t first, std::size_t count)
{
    if (!is_open(list, first) || count < 2 || count > list_.row_count() - first) {
        return false;
    }
    std::optional<TypedNumber> channel = typed_number(list_.cells(first)[0]);
    if (!channel) {
        return false;
    }
    RowRun run;
    list_.add_row_to(run, first);
    for (std::size_t row = first + 1; row < first + count; ++row) {
        // edited_row works from this shared base, so each row sets its own and keeps its spacing.
        // That overwrites the base of a cell being typed in, but record ends such typing whether
        // or not the fill changed anything.
        typing_base_valid_ = list_.typed(row) == nullptr;
        typing_base_ = list_.row(row);
        count_on(*channel);
        auto [line, typed] = edited_row(row, 0, text_of(*channel));
        list_.add_edited_row_to(run, row, line, std::move(typed));
    }
    record(list_.apply({first, count, std::move(run)}));
    return true;
}

ListEditor::Step ListEditor::take_back(Step step)
{
    // Carries the version the list has now, so going the other way returns to that same number.
    Step back{RowsChange{}, version_};
    if (auto* rows = std::get_if<RowsChange>(&step.change)) {
        back.change = list_.apply(std::move(*rows));
    } else {
        auto& whole = std::get<WholeList>(step.change);
        back.change = WholeList{std::move(list_), std::move(name_), number_};
        list_ = std::move(whole.list);
        name_ = std::move(whole.name);
        // Edits that name this list are accepted again, and those for the list put aside are
        // refused.
        number_ = whole.number;
    }
    version_ = step.version;
    typing_.reset();
    return back;
}

bool ListEditor::step_over(std::vector<Step>& from, std::vector<Step>& to)
{
    if (from.empty()) {
        return false;
    }
    Step step = std::move(from.back());
    from.pop_back();
    to.push_back(take_back(std::move(step)));
    return true;
}

bool ListEditor::undo()
{
    return step_over(undo_, redo_);
}

bool ListEditor::redo()
{
    return step_over(redo_, undo_);
}

} // namespace zt::web
