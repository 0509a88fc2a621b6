#include "web/list_document.hpp"

#include "channels/channel_list_reader.hpp"
#include "platform/text_bytes.hpp"

#include <cstring>

namespace zt::web {

namespace {

using text_bytes::carriage_return;
using text_bytes::is_blank; // the white space the reader passes over before a number

// Where the remark cell of `line` begins: behind the third number and the blanks after it, or,
// for a line that is no entry, where the scan stopped.
std::size_t rest_begin(std::string_view line, const LineParts& parts)
{
    if (!parts.entry) {
        return parts.numbers[parts.numbers_found].begin;
    }
    std::size_t at = parts.remark_begin;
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
    if (cell == remark_cell) {
        return replaced(line, rest_begin(line, parts), line.size(), text);
    }
    if (cell < parts.numbers_found) {
        const auto& span = parts.numbers[cell];
        return replaced(line, span.begin, span.end, text);
    }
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
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
        while (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.find('\t') == std::string_view::npos) {
            lines.emplace_back(line);
            continue;
        }
        RowCells cells;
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
    std::string text = cells[0];
    for (std::size_t i = 1; i < cells.size(); ++i) {
        text += '\t';
        text += cells[i];
    }
    return text;
}

void ListDocument::assign(std::string text)
{
    text_ = std::move(text);
    const std::size_t lf = text_.find('\n');
    line_end_ = lf != std::string::npos && lf != 0 && text_[lf - 1] == '\r' ? "\r\n" : "\n";
    find_rows();
}

std::string_view ListDocument::row(std::size_t index) const
{
    return std::string_view(text_).substr(starts_[index], text_end_of(index) - starts_[index]);
}

void ListDocument::replace_row(std::size_t index, std::string_view line)
{
    text_.replace(starts_[index], text_end_of(index) - starts_[index], line);
    find_rows();
}

void ListDocument::insert_rows(std::size_t at, const std::vector<std::string>& lines)
{
    std::string block;
    for (const std::string& line : lines) {
        block += line;
        block += line_end_;
    }
    insert_before_row(at, block);
}

void ListDocument::erase_row(std::size_t index)
{
    text_.erase(starts_[index], end_of(index) - starts_[index]);
    find_rows();
}

void ListDocument::move_row(std::size_t from, std::size_t to)
{
    if (from == to) {
        return;
    }
    std::string segment = text_.substr(starts_[from], end_of(from) - starts_[from]);
    if (segment.empty() || segment.back() != '\n') { // the last row, which had no line end
        segment += !segment.empty() && segment.back() == '\r' ? "\n" : line_end_;
    }
    erase_row(from);
    insert_before_row(to, segment);
}

void ListDocument::insert_before_row(std::size_t at, std::string_view lines)
{
    if (at == row_count()) {
        end_last_row();
        text_ += lines;
    } else {
        text_.insert(starts_[at], lines);
    }
    find_rows();
}

std::size_t ListDocument::end_of(std::size_t index) const
{
    return index + 1 < starts_.size() ? starts_[index + 1] : text_.size();
}

std::size_t ListDocument::text_end_of(std::size_t index) const
{
    std::size_t end = end_of(index);
    if (end != starts_[index] && text_[end - 1] == '\n') {
        --end;
    }
    while (end != starts_[index] && text_[end - 1] == '\r') {
        --end;
    }
    return end;
}

void ListDocument::end_last_row()
{
    if (!text_.empty() && text_.back() != '\n') {
        text_ += text_.back() == '\r' ? std::string("\n") : line_end_;
    }
}

void ListDocument::find_rows()
{
    starts_.clear();
    std::size_t at = 0;
    while (at < text_.size()) {
        starts_.push_back(at);
        const void* lf = std::memchr(text_.data() + at, '\n', text_.size() - at);
        if (lf == nullptr) {
            break;
        }
        at = static_cast<std::size_t>(static_cast<const char*>(lf) - text_.data()) + 1;
    }
}

} // namespace zt::web
