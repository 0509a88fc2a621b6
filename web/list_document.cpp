/*
 * Reads a list line into cells, writes cells back into a line, and edits a whole list held as one
 * string. Beside that string stand an offset for the start of each row and a pointer, null or not,
 * to typed cells; the three must stay in step. The row edits build a run of whole rows and pass it
 * to apply, which splices the string, the offsets and the pointers together, logs the splice and
 * returns the inverse change. assign starts the list over, with a new identity and an empty log.
 */
#include "web/list_document.hpp"

#include "channels/channel_list_reader.hpp"
#include "platform/text_bytes.hpp"

#include <algorithm>
#include <cstring>

namespace zt::web {

namespace {

using text_bytes::carriage_return;
using text_bytes::is_blank; // the white space the reader passes over before a number

// Where the remark cell of `line` begins: behind the third number and the blanks after it, or,
// for a line that is no entry, where the scan stopped.
std::size_t rest_begin(std::string_view line, const LineParts& parts)
{
    // A stopped scan still has a slot at index numbers_found, whose begin is where it gave up: "1
    // 2 x 4" has two numbers found, and slot 2 begins at the x.
    if (!parts.entry) {
        return parts.numbers[parts.numbers_found].begin;
    }
    std::size_t at = parts.remark_begin;
    // A carriage return is tested apart from the blanks because is_blank does not cover it. If
    // only blanks follow the third number, the result is line.size(), which substr accepts and
    // turns into an empty remark.
    while (at < line.size() && (is_blank(line[at]) || line[at] == carriage_return)) {
        ++at;
    }
    return at;
}

// `line` with [begin, end) replaced by `text`, a blank put before `text` when the character
// before it would run into it.
std::string replaced(std::string_view line, std::size_t begin, std::size_t end,
                     std::string_view text)
{
    std::string result(line.substr(0, begin));
    // An empty text gets no blank, so clearing a cell adds nothing to the line. With "1-2-3" and
    // cell 1 made "5", begin is 1 and the character before it is the digit 1, so a blank goes in
    // and the result is "1 5-3".
    if (!text.empty() && begin != 0 && !is_blank(line[begin - 1])) {
        result += ' ';
    }
    result += text;
    result += line.substr(end);
    return result;
}

} // namespace

RowCells cells_of(std::string_view line)
{
    const LineParts parts = split_line(line);
    RowCells cells;
    // Cells past numbers_found stay empty strings; the remark is filled for entries and other
    // lines alike.
    for (std::size_t i = 0; i < parts.numbers_found; ++i) {
        const auto& span = parts.numbers[i];
        cells[i] = line.substr(span.begin, span.end - span.begin);
    }
    cells[remark_cell] = line.substr(rest_begin(line, parts));
    return cells;
}

std::string with_cell(std::string_view line, std::size_t cell, std::string_view text)
{
    const LineParts parts = split_line(line);
    // The remark is dealt with first because it runs to the end of the line and has a place even
    // when no number was found.
    if (cell == remark_cell) {
        return replaced(line, rest_begin(line, parts), line.size(), text);
    }
    if (cell < parts.numbers_found) {
        const auto& span = parts.numbers[cell];
        return replaced(line, span.begin, span.end, text);
    }
    // The line has no place for this number yet, so nothing can be overwritten. "# heading" with
    // cell 0 made "5" becomes the cells "5", "", "", "# heading" and then the line "5 # heading";
    // the old spacing is lost on this path only.
    RowCells cells = cells_of(line);
    cells[cell] = text;
    return line_of_cells(cells);
}

std::string line_of_cells(const RowCells& cells)
{
    std::string line;
    for (const std::string& cell : cells) {
        if (cell.empty()) {
            continue;
        }
        // The space depends on what was written so far, not on the cell's index, so leading empty
        // cells leave no blank at the front.
        if (!line.empty()) {
            line += ' ';
        }
        line += cell;
    }
    return line;
}

std::vector<std::string> lines_of_pasted_text(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        // Without an LF the rest is the last line. A final LF leaves an empty rest, which ends the
        // loop, so it adds no empty line, while "a\n\nb" does give an empty one in the middle.
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
        while (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.find('\t') == std::string_view::npos) {
            lines.emplace_back(line);
            continue;
        }
        RowCells cells;
        // The first three cells end at a TAB and what remains is the remark, further TABs
        // included. When the TABs run out, line becomes empty and the cells still to come are
        // empty too.
        for (std::size_t i = 0; i < remark_cell; ++i) {
            const std::size_t tab = line.find('\t');
            cells[i] = line.substr(0, tab);
            line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
        }
        cells[remark_cell] = line;
        lines.push_back(line_of_cells(cells));
    }
    return lines;
}

std::string tab_separated(std::string_view line)
{
    const RowCells cells = cells_of(line);
    // Three TABs come out even when cells are empty, so the text of an empty line is three TABs
    // and keeps its columns when it is pasted.
    std::string text = cells[0];
    for (std::size_t i = 1; i < cells.size(); ++i) {
        text += '\t';
        text += cells[i];
    }
    return text;
}

namespace {

// The line end that ends `bytes`, when its last row has none.
std::string_view missing_end(std::string_view bytes, std::string_view line_end)
{
    if (bytes.empty() || bytes.back() == '\n') {
        return {};
    }
    // A CR at the end already belongs to the line end, so only the LF is lacking: "b\r" becomes
    // "b\r\n" whatever the list's own line end is.
    return bytes.back() == carriage_return ? std::string_view("\n") : line_end;
}

} // namespace

std::string cell_problem(const RowCells& cells, std::size_t cell)
{
    if (cell >= remark_cell) {
        return {};
    }
    const std::string& text = cells[cell];
    if (text.empty()) {
        // Only number cells count as later ones. In "1", "", "5" the middle cell is a problem,
        // because the line "1 5" reads 5 as the second number; an empty cell with nothing but a
        // remark behind it is not reported here.
        for (std::size_t later = cell + 1; later < remark_cell; ++later) {
            if (!cells[later].empty()) {
                return "empty: ztprog reads the next number in its place";
            }
        }
        return {};
    }
    if (!reads_as_one_number(text)) {
        return "not a whole number: ztprog reads digits here, with at most a - and then a + "
               "before them";
    }
    return {};
}

void ListDocument::assign(std::string text)
{
    // The counter goes back to zero, so an old count could match a new one by chance; the new
    // identity is what tells a follower that its count belongs to other bytes.
    identity_.renew();
    changes_ = 0;
    splices_.clear();
    text_ = std::move(text);
    const std::size_t lf = text_.find('\n');
    // The test for zero comes before the look at lf - 1, which would wrap when the text starts
    // with an LF.
    line_end_ = lf != std::string::npos && lf != 0 && text_[lf - 1] == '\r' ? "\r\n" : "\n";
    find_rows();
    typed_.assign(starts_.size(), nullptr);
}

void ListDocument::assign_rows(const std::vector<RowCells>& rows)
{
    std::string text;
    std::vector<TypedCells> typed;
    for (const RowCells& cells : rows) {
        const std::string line = line_of_cells(cells);
        text += line;
        text += '\n';
        // The line is read back to see whether it can stand for the cells. The cells "", "5", "",
        // "" make the line "5", which reads as cell 0, so these must be kept as typed.
        typed.push_back(cells_of(line) == cells ? nullptr
                                                : std::make_shared<const RowCells>(cells));
    }
    assign(std::move(text));
    // This has to follow assign, which sets the typed cells to null.
    typed_ = std::move(typed);
}

std::string_view ListDocument::row(std::size_t index) const
{
    // The view points into text_, so the next change to the list can leave it dangling.
    return std::string_view(text_).substr(starts_[index], text_end_of(index) - starts_[index]);
}

std::string_view ListDocument::row_bytes(std::size_t index) const
{
    return std::string_view(text_).substr(starts_[index], end_of(index) - starts_[index]);
}

RowCells ListDocument::cells(std::size_t index) const
{
    return typed_[index] ? *typed_[index] : cells_of(row(index));
}

RowsChange ListDocument::apply(RowsChange change)
{
    std::size_t at = change.at;
    std::size_t count = change.count;
    RowRun& rows = change.rows;
    // Inserting "c\n" at 2 in "a\nb" becomes a replacement of row 1 by "b\n" and "c\n". The undo
    // then puts back "b" without a line end, which a plain insertion could not do.
    if (!rows.bytes.empty() && at == row_count() && count == 0 && at != 0 &&
        !missing_end(text_, line_end_).empty()) {
        RowRun with_last; // the last row is taken in, to be given its line end
        --at;
        ++count;
        add_row_to(with_last, at);
        with_last.bytes += missing_end(with_last.bytes, line_end_);
        with_last.bytes += rows.bytes;
        with_last.typed.insert(with_last.typed.end(), rows.typed.begin(), rows.typed.end());
        rows = std::move(with_last);
    }
    // An empty run, as in an erasure, gets no line end, since missing_end returns nothing for
    // empty bytes.
    if (at + count < row_count()) {
        rows.bytes += missing_end(rows.bytes, line_end_);
    }
    // Offsets, old bytes and old typed cells are all taken before text_ is changed, as starts_
    // still describes the old text. For a run at the end, begin_of gives the text's size.
    const std::size_t begin = begin_of(at);
    const std::size_t end = begin_of(at + count);
    RowsChange undo{at, rows.typed.size(), {text_.substr(begin, end - begin), {}}};
    const auto first = typed_.begin() + static_cast<std::ptrdiff_t>(at);
    const auto last = first + static_cast<std::ptrdiff_t>(count);
    undo.rows.typed.assign(first, last);
    text_.replace(begin, end - begin, rows.bytes);
    // With equal counts the pointers are overwritten where they stand, so a one-row edit moves
    // none of those behind it.
    if (count == rows.typed.size()) {
        std::copy(rows.typed.begin(), rows.typed.end(), first);
    } else {
        typed_.insert(typed_.erase(first, last), rows.typed.begin(), rows.typed.end());
    }
    find_rows(at, count, begin, rows.bytes.size(), end - begin);
    typed_.resize(starts_.size()); // a run always holds as many rows as its cells say
    // Dropping 32 old splices at once, when 64 are held, spares shifting the log at each further
    // change.
    if (splices_.size() == kept_splices) {
        splices_.erase(splices_.begin(), splices_.begin() + kept_splices / 2);
    }
    // These are the adjusted at and count, so a last row that was taken in is reported as replaced
    // too.
    splices_.push_back({at, count, undo.count});
    ++changes_;
    return undo;
}

bool ListDocument::holds(const RowsChange& change) const
{
    const std::size_t count = change.rows.typed.size();
    // Differing counts would change the number of rows, so such a change cannot be held already.
    if (change.count != count || change.at + count > row_count()) {
        return false;
    }
    const std::size_t begin = begin_of(change.at);
    if (std::string_view(text_).substr(begin, begin_of(change.at + count) - begin) !=
        change.rows.bytes) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const TypedCells& now = typed_[change.at + i];
        const TypedCells& then = change.rows.typed[i];
        // Equal pointers, two nulls included, settle it without comparing cells. One null against
        // typed cells is a difference; two separate objects are equal if their cells are.
        if (now != then && (!now || !then || *now != *then)) {
            return false;
        }
    }
    return true;
}

void ListDocument::add_line_to(RowRun& run, std::string_view line, TypedCells typed) const
{
    // The row before is closed first; otherwise this line would run on from it and the run would
    // hold fewer rows than its typed entries.
    run.bytes += missing_end(run.bytes, line_end_);
    run.bytes += line;
    run.bytes += line_end_;
    run.typed.push_back(std::move(typed));
}

void ListDocument::add_row_to(RowRun& run, std::size_t index) const
{
    run.bytes += missing_end(run.bytes, line_end_);
    run.bytes += row_bytes(index);
    // The pointer is shared, not the cells copied; they are const, so undo changes and the list
    // can hold the same object.
    run.typed.push_back(typed_[index]);
}

RowRun ListDocument::run_of_lines(const std::vector<std::string>& lines) const
{
    RowRun run;
    for (const std::string& line : lines) {
        add_line_to(run, line, nullptr);
    }
    return run;
}

void ListDocument::add_edited_row_to(RowRun& run, std::size_t index, std::string_view line,
                                     TypedCells typed) const
{
    run.bytes += missing_end(run.bytes, line_end_);
    run.bytes += line;
    run.bytes +=
        std::string_view(text_).substr(text_end_of(index), end_of(index) - text_end_of(index));
    run.typed.push_back(std::move(typed));
}

RowsChange ListDocument::replace_row(std::size_t index, std::string_view line, TypedCells typed)
{
    RowRun run;
    add_edited_row_to(run, index, line, std::move(typed));
    return apply({index, 1, std::move(run)});
}

RowsChange ListDocument::insert_rows(std::size_t at, const std::vector<std::string>& lines)
{
    return apply({at, 0, run_of_lines(lines)});
}

RowsChange ListDocument::erase_rows(std::size_t first, std::size_t count)
{
    return apply({first, count, {}});
}

RowsChange ListDocument::move_rows(std::size_t first, std::size_t count, std::size_t to)
{
    // One change covers the whole stretch that shifts. Moving 2 rows from 1 to 2 in a, b, c, d
    // gives begin 1 and end 4; d is added first, then b and c.
    const std::size_t begin = std::min(first, to);
    const std::size_t end = std::max(first, to) + count;
    RowRun run;
    const auto add = [&](std::size_t from, std::size_t until) {
        for (std::size_t i = from; i < until; ++i) {
            add_row_to(run, i);
        }
    };
    if (to < first) {
        add(first, first + count);
        add(to, first);
    } else {
        add(first + count, to + count);
        add(first, first + count);
    }
    return apply({begin, end - begin, std::move(run)});
}

std::optional<std::span<const RowSplice>> ListDocument::splices_since(std::uint64_t from) const
{
    // The first test also keeps the subtraction from wrapping. A count equal to changes_ gives an
    // empty span, not nullopt. The span points into splices_, so it must be used before the next
    // change.
    if (from > changes_ || changes_ - from > splices_.size()) {
        return std::nullopt;
    }
    return std::span<const RowSplice>(splices_).last(static_cast<std::size_t>(changes_ - from));
}

std::size_t ListDocument::begin_of(std::size_t index) const
{
    return index < starts_.size() ? starts_[index] : text_.size();
}

std::size_t ListDocument::end_of(std::size_t index) const
{
    return index + 1 < starts_.size() ? starts_[index + 1] : text_.size();
}

std::size_t ListDocument::text_end_of(std::size_t index) const
{
    std::size_t end = end_of(index);
    // One LF goes, then the whole run of CRs. Both steps stop at the row's start, so a row of only
    // "\r\n" is empty and the line end of the row before is left alone.
    if (end != starts_[index] && text_[end - 1] == '\n') {
        --end;
    }
    while (end != starts_[index] && text_[end - 1] == '\r') {
        --end;
    }
    return end;
}

void ListDocument::find_rows(std::size_t at, std::size_t count, std::size_t begin, std::size_t size,
                             std::size_t replaced)
{
    // The rows before `at` stand where they stood, and those behind the change moved by as much
    // as its bytes grew or shrank: only the bytes put in are looked at.
    std::vector<std::size_t> found;
    for (std::size_t row = begin; row < begin + size;) {
        found.push_back(row);
        const void* lf = std::memchr(text_.data() + row, '\n', begin + size - row);
        row = lf == nullptr
                  ? text_.size()
                  : static_cast<std::size_t>(static_cast<const char*>(lf) - text_.data()) + 1;
    }
    if (!found.empty() && text_[begin + size - 1] != '\n' && begin + size != text_.size()) {
        find_rows(); // the bytes put in do not end with their line end: take the rows afresh
        return;
    }
    const auto first = starts_.begin() + static_cast<std::ptrdiff_t>(at);
    const auto last = first + static_cast<std::ptrdiff_t>(std::min(count, starts_.size() - at));
    // Adding before subtracting keeps the unsigned value from passing below zero. If 2 bytes
    // become 4, a start at 2 moves to 2 + 4 - 2 = 4. This comes before the insertion below, which
    // may invalidate the iterators.
    for (auto behind = last; behind != starts_.end(); ++behind) {
        *behind = *behind + size - replaced;
    }
    if (static_cast<std::size_t>(last - first) == found.size()) {
        std::copy(found.begin(), found.end(), first);
    } else {
        starts_.insert(starts_.erase(first, last), found.begin(), found.end());
    }
}

void ListDocument::find_rows()
{
    starts_.clear();
    std::size_t at = 0;
    while (at < text_.size()) {
        starts_.push_back(at);
        const void* lf = std::memchr(text_.data() + at, '\n', text_.size() - at);
        // The last row has no LF, and its start is already noted. After a final LF, at equals the
        // size and the loop ends without an empty row.
        if (lf == nullptr) {
            break;
        }
        at = static_cast<std::size_t>(static_cast<const char*>(lf) - text_.data()) + 1;
    }
}

} // namespace zt::web
