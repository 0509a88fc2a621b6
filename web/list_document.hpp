// The channel list as the browser page holds it: its bytes, as "Download" saves them, seen as
// rows, one per line, that the page's table edits.
//
// A row is a line of the text without its line end: the LF, and the CRs right before it (a run
// of CRs before the LF is a line end to the reader, and so is a run of CRs at the very end of
// the text). A text that ends with a line end has no empty row after it; an empty text has no
// rows. Rows that are not edited keep their bytes, line ends included, so an opened list saves
// back byte for byte. A row that is added, or needs a line end because a row now follows it,
// gets the list's line end: CR LF when the first line end of the opened list was CR LF, else LF.
//
// The cells of a row are where the reader's own scan (split_line) finds them:
//
//   "  7 433125 -145000   club net"   ->   "7" | "433125" | "-145000" | "club net"
//
// the three numbers, signs included, and the remark: the rest of the line behind the third
// number, the blanks before it passed over. A line that is no entry shows the numbers the scan
// read before it stopped, and the rest of the line, from where it stopped, as its remark.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zt::web {

inline constexpr std::size_t cell_count = 4;  // channel, first value, second value, remark
inline constexpr std::size_t remark_cell = 3; // the index of the remark among the cells

using RowCells = std::array<std::string, cell_count>;

// The cells of one line (a row's text, without its line end).
RowCells cells_of(std::string_view line);

// `line` with cell `cell` made `text`, the rest of the line as it stands: a number written over
// where it stands, a remark behind the numbers. A cell past the numbers that the line holds is
// filled by writing the line anew from its cells (see line_of_cells). A blank is put between a
// cell and what stands before it whenever the two would otherwise run together.
std::string with_cell(std::string_view line, std::size_t cell, std::string_view text);

// A line made of cells: the filled ones in order, one space between, the remark last. Blanks
// are passed over before every number, so where an empty cell stood does not matter.
std::string line_of_cells(const RowCells& cells);

// The lines of text pasted from a spreadsheet: one per line (LF or CR LF), cells split at TABs,
// channel, first value, second value, then the remark (the cells past the fourth are kept in it,
// TABs between). A line without TABs is taken as it stands, a list line pasted as text.
std::vector<std::string> lines_of_pasted_text(std::string_view text);

// The cells of `line` joined by TABs, as a spreadsheet takes them.
std::string tab_separated(std::string_view line);

class ListDocument {
public:
    // The list is these bytes, exactly.
    void assign(std::string text);

    [[nodiscard]] const std::string& text() const { return text_; }
    [[nodiscard]] std::size_t row_count() const { return starts_.size(); }
    // Row `index`, without its line end. REQUIRES: index < row_count().
    [[nodiscard]] std::string_view row(std::size_t index) const;
    [[nodiscard]] std::string_view line_end() const { return line_end_; }

    // Each of these REQUIRES its rows to exist (`at` may be row_count() for an insertion).
    void replace_row(std::size_t index, std::string_view line);
    void insert_rows(std::size_t at, const std::vector<std::string>& lines);
    void erase_row(std::size_t index);
    // Moves row `from` to stand at `to`, the rows between moving one place toward `from`.
    void move_row(std::size_t from, std::size_t to);

private:
    // Where row `index` ends, its line end included.
    [[nodiscard]] std::size_t end_of(std::size_t index) const;
    // Where the text of row `index` ends, before its line end.
    [[nodiscard]] std::size_t text_end_of(std::size_t index) const;
    // Gives the last row a line end when it has none, so that rows can follow it.
    void end_last_row();
    // Puts `lines` (whole lines, their line ends included) before row `at`, or behind the last
    // row when `at` is row_count().
    void insert_before_row(std::size_t at, std::string_view lines);
    void find_rows();

    std::string text_;
    std::vector<std::size_t> starts_; // where each row begins in text_
    std::string line_end_ = "\n";
};

} // namespace zt::web
