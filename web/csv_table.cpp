/*
 * Reads a delimited table into list rows and writes list rows back as one. For reading,
 * table_of_csv drops a byte-order mark, picks the separator from the first record and lets one
 * RecordReader walk the text; the first two records are held side by side to decide whether the
 * first is a header, and the others become rows. Writing goes from csv_of through append_record to
 * append_field, which adds the quotes that the reader takes off. remark_cell serves both as the
 * index of the last cell and as the number of cells before it.
 */
#include "web/csv_table.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace zt::web {

namespace {

constexpr std::array<char, 3> separators{',', ';', '\t'};
constexpr std::string_view utf8_byte_order_mark = "\xef\xbb\xbf";

// The separator that stands most often in the first record, outside quotes; a comma when none.
char separator_of(std::string_view text)
{
    std::array<std::size_t, separators.size()> counts{};
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            // A quote written twice flips this twice, so the state after the pair is the same as
            // before it.
            quoted = !quoted;
        } else if (!quoted && c == '\n') {
            break;
        } else if (!quoted) {
            for (std::size_t i = 0; i < separators.size(); ++i) {
                counts[i] += c == separators[i] ? 1u : 0u;
            }
        }
    }
    // max_element gives the first of equal counts, so a tie goes to the separator listed earlier.
    // In `1;433125;145000;a, b` three semicolons outweigh one comma.
    const auto most = std::max_element(counts.begin(), counts.end());
    return *most == 0 ? ',' : separators[static_cast<std::size_t>(most - counts.begin())];
}

// Reads the records of `text`, each a list of fields.
class RecordReader {
public:
    RecordReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

    // False only when no text is left, so an LF at the very end starts no further record, while a
    // blank line is a record of one empty field.
    bool next(std::vector<std::string>& fields)
    {
        fields.clear();
        if (at_ >= text_.size()) {
            return false;
        }
        fields.emplace_back();
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            // A quote opens a quoted field only while the field is empty; after other text it is
            // an ordinary character.
            if (c == '"' && fields.back().empty()) {
                read_quoted(fields.back());
            } else if (c == separator_) {
                fields.emplace_back();
            } else if (c == '\n') {
                break;
            } else if (c != '\r' || (at_ < text_.size() && text_[at_] != '\n')) {
                // A CR gets here only when something other than an LF follows it; before an LF or
                // at the end of the text it is dropped.
                fields.back() += c;
            }
        }
        return true;
    }

private:
    // Starts behind the opening quote and stops behind the closing one, moving the same at_ that
    // next() reads from. Without a closing quote the field takes in the rest of the text.
    void read_quoted(std::string& field)
    {
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') {
                if (at_ < text_.size() && text_[at_] == '"') {
                    field += '"';
                    ++at_;
                    continue;
                }
                return;
            }
            if (c == '\r' && at_ < text_.size() && text_[at_] == '\n') {
                continue; // a CR LF in a field is one line end, and becomes one blank
            }
            field += c == '\n' ? ' ' : c;
        }
    }

    // Only a view: the text has to outlive the reader.
    std::string_view text_;
    char separator_;
    std::size_t at_ = 0;
};

// With `1,2,3,a,b,c` the fields from index 3 on all land in the remark, as `a,b,c`. Cells without
// a field stay empty.
RowCells cells_of_fields(const std::vector<std::string>& fields, char separator)
{
    RowCells cells;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string& cell = cells[std::min(i, remark_cell)];
        if (i > remark_cell) {
            cell += separator;
        }
        cell += fields[i];
    }
    return cells;
}

bool is_header(const std::vector<std::string>& fields)
{
    if (fields.empty()) {
        return false;
    }
    std::string first;
    for (const char c : fields[0]) {
        if (c != ' ') {
            // tolower is defined for unsigned char values, not for the negative ones a plain char
            // may have.
            first += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return first == cell_names[0];
}

// The field without the blanks around it.
std::string trimmed(std::string field)
{
    field.erase(0, field.find_first_not_of(' '));
    // For a field of blanks the line above has emptied it; npos + 1 is then 0, and the erase does
    // nothing.
    field.erase(field.find_last_not_of(' ') + 1);
    return field;
}

// Whether a field is a whole number as the reader reads one, the blanks around it passed over.
bool is_number_field(const std::string& field)
{
    const std::string number = trimmed(field);
    // Whichever column the field comes from, it is tried as the first cell; no problem reported
    // means a number.
    return !number.empty() && cell_problem({number, "", "", ""}, 0).empty();
}

// A first record in words of its own over the record after it: its channel and value fields
// all hold text that is no number, while all three of the next record's are numbers. (A row
// the page writes for a line that is no entry leaves those fields empty.)
bool is_header_over(const std::vector<std::string>& first, const std::vector<std::string>& next)
{
    // Also keeps the indexes below within both records.
    if (first.size() < remark_cell || next.size() < remark_cell) {
        return false;
    }
    for (std::size_t i = 0; i < remark_cell; ++i) {
        if (trimmed(first[i]).empty() || is_number_field(first[i]) || !is_number_field(next[i])) {
            return false;
        }
    }
    return true;
}

// Quotes are already gone from the fields, so `"Kanal; Nr";x` gives `Kanal; Nr;x`: a text to show,
// not to parse again.
std::string joined(const std::vector<std::string>& fields, char separator)
{
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0) {
            text += separator;
        }
        text += fields[i];
    }
    return text;
}

void append_field(std::string& out, std::string_view field, char separator)
{
    // Only the separator in use calls for quotes: `a;b` stays bare in a table with commas.
    const bool quote =
        field.find_first_of(std::string{separator, '"', '\r', '\n'}) != std::string_view::npos ||
        (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!quote) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

void append_record(std::string& out, const RowCells& cells, char separator)
{
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i != 0) {
            out += separator;
        }
        append_field(out, cells[i], separator);
    }
    out += "\r\n";
}

} // namespace

CsvTable table_of_csv(std::string_view text, bool find_header)
{
    // Has to come first, or the mark would be part of the first field and "channel" would not be
    // recognised.
    if (text.starts_with(utf8_byte_order_mark)) {
        text.remove_prefix(utf8_byte_order_mark.size()); // as spreadsheets save UTF-8
    }
    CsvTable table;
    table.separator = separator_of(text);
    RecordReader reader(text, table.separator);
    std::vector<std::string> first;
    if (!reader.next(first)) {
        return table;
    }
    std::vector<std::string> fields;
    // Read ahead, because a header in words of its own is known only by the record below it.
    bool more = reader.next(fields);
    if (find_header && !is_header(first) && more && is_header_over(first, fields)) {
        table.header_in_own_words = joined(first, table.separator);
    }
    table.header = find_header && (is_header(first) || !table.header_in_own_words.empty());
    if (!table.header) {
        table.rows.push_back(cells_of_fields(first, table.separator));
    }
    // fields already holds the second record, so it is added before the next is read.
    for (; more; more = reader.next(fields)) {
        table.rows.push_back(cells_of_fields(fields, table.separator));
    }
    return table;
}

std::string header_taken(const CsvTable& table)
{
    if (table.header_in_own_words.empty()) {
        return {};
    }
    return "Took the first row, \"" + table.header_in_own_words +
           "\", as a header and no line: its channel and value cells are no whole numbers, as "
           "those of the rows below are.";
}

std::string csv_of(const ListDocument& list, char separator, bool header)
{
    std::string out;
    if (header) {
        append_record(out,
                      RowCells{std::string(cell_names[0]), std::string(cell_names[1]),
                               std::string(cell_names[2]), std::string(cell_names[3])},
                      separator);
    }
    for (std::size_t row = 0; row < list.row_count(); ++row) {
        append_record(out, list.cells(row), separator);
    }
    return out;
}

bool is_csv_name(std::string_view name)
{
    // Keeps the unsigned size() - 4 below from wrapping round; `.csv` alone is just long enough.
    if (name.size() < 4) {
        return false;
    }
    std::string end(name.substr(name.size() - 4));
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".csv" || end == ".tsv";
}

} // namespace zt::web
