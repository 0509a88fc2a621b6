// The channel list as the browser page holds it: its bytes, as "Download" saves them, seen as
// rows, one per line, that the page's table edits.
//
// A row is a line of the text without its line end: the LF, and the CRs right before it (a run
// of CRs before the LF is a line end to the reader, and so is a run of CRs at the very end of
// the text). A text that ends with a line end has no empty row after it; an empty text has no
// rows. Rows that are not edited keep their bytes, line ends included, so an opened list saves
// back byte for byte. A row whose cells are typed so that its line does not read back as those
// cells keeps them beside its line: the cell shows what was typed, the line is made of the
// cells. A row that is added, or needs a line end because a row now follows it,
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
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zt::web {

inline constexpr std::size_t cell_count = 4;  // channel, first value, second value, remark
inline constexpr std::size_t remark_cell = 3; // the index of the remark among the cells

using RowCells = std::array<std::string, cell_count>;
inline constexpr std::array<std::string_view, cell_count> cell_names{"channel", "first value",
                                                                     "second value", "remark"};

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

// What a number cell holds that the reader will not read as the person means it, in plain
// words, or nothing: text that is no whole number (signs, then digits), or an empty cell before
// a filled one, into whose place the reader takes the next number.
std::string cell_problem(const RowCells& cells, std::size_t cell);

// The cells as a person typed them, kept for a row whose line the reader does not read back as
// those cells; null for a row that shows the cells the reader finds in its line.
using TypedCells = std::shared_ptr<const RowCells>;

// Whole rows, their line ends included, as one change takes them out or puts them in: `bytes`
// holds `typed.size()` rows (the last one without a line end only at the end of the list).
struct RowRun {
    std::string bytes;
    std::vector<TypedCells> typed;
};

// Puts `rows` in the place of the rows [at, at + count). Applying a change gives back the
// change that undoes it.
struct RowsChange {
    std::size_t at = 0;
    std::size_t count = 0;
    RowRun rows;
};

// What a change did to the rows: the rows [at, at + removed) became `inserted` rows, and no
// other row's bytes changed.
struct RowSplice {
    std::size_t at = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;
};

// A number that tells one list's bytes from another's: a new one for every list assigned and
// every copy; a move hands it on (the list moved from gets a new one).
class DocumentIdentity {
public:
    DocumentIdentity() : value_(next()) {}
    DocumentIdentity(const DocumentIdentity&) : value_(next()) {}
    DocumentIdentity(DocumentIdentity&& other) noexcept : value_(other.value_)
    {
        other.value_ = next();
    }
    DocumentIdentity& operator=(const DocumentIdentity&)
    {
        value_ = next();
        return *this;
    }
    DocumentIdentity& operator=(DocumentIdentity&& other) noexcept
    {
        value_ = other.value_;
        other.value_ = next();
        return *this;
    }
    ~DocumentIdentity() = default;
    void renew() { value_ = next(); }
    [[nodiscard]] std::uint64_t value() const { return value_; }

private:
    static std::uint64_t next()
    {
        static std::uint64_t made = 0;
        return ++made;
    }
    std::uint64_t value_;
};

class ListDocument {
public:
    // The list is these bytes, exactly, and no row holds typed cells.
    void assign(std::string text);
    // The list is a line for each of `rows`, made of its cells, each ended by LF; a row whose
    // line does not read back as its cells keeps them.
    void assign_rows(const std::vector<RowCells>& rows);

    [[nodiscard]] const std::string& text() const { return text_; }
    [[nodiscard]] std::size_t row_count() const { return starts_.size(); }
    // Row `index`, without its line end. REQUIRES: index < row_count().
    [[nodiscard]] std::string_view row(std::size_t index) const;
    // Row `index` with its line end.
    [[nodiscard]] std::string_view row_bytes(std::size_t index) const;
    // The cells that row `index` shows: those typed in it, or those its line holds.
    [[nodiscard]] RowCells cells(std::size_t index) const;
    [[nodiscard]] const TypedCells& typed(std::size_t index) const { return typed_[index]; }
    [[nodiscard]] std::string_view line_end() const { return line_end_; }

    // Applies `change` (its rows must exist) and gives back the change that undoes it. A run put
    // before other rows is given a line end; a run put behind a last row that has none takes that
    // row in, and gives it one.
    RowsChange apply(RowsChange change);
    // Whether the rows that `change` replaces are its rows already, byte for byte and typed
    // cells alike: applying it would change nothing.
    [[nodiscard]] bool holds(const RowsChange& change) const;

    // A run of rows made of lines, each given the list's line end.
    [[nodiscard]] RowRun run_of_lines(const std::vector<std::string>& lines) const;
    // Appends row `index`, its line end and typed cells, to `run`.
    void add_row_to(RowRun& run, std::size_t index) const;
    // Appends row `index` made `line`, with typed cells (or none), its line end kept, to `run`.
    void add_edited_row_to(RowRun& run, std::size_t index, std::string_view line,
                           TypedCells typed) const;
    // Appends a line with typed cells (or none) to `run`.
    void add_line_to(RowRun& run, std::string_view line, TypedCells typed) const;

    // Each of these REQUIRES its rows to exist (`at` may be row_count() for an insertion), and
    // gives back the change that undoes it.
    RowsChange replace_row(std::size_t index, std::string_view line, TypedCells typed = nullptr);
    RowsChange insert_rows(std::size_t at, const std::vector<std::string>& lines);
    RowsChange erase_rows(std::size_t first, std::size_t count);
    // Moves the `count` rows from `first` to stand at `to` (to + count <= row_count()), the rows
    // between moving toward `first`.
    RowsChange move_rows(std::size_t first, std::size_t count, std::size_t to);

    // Who keeps what it made of the rows can follow the changes: the list's identity, how many
    // changes were applied to it since it was assigned, and the splices of the changes from
    // change `from` on (nothing when they are no longer kept: make everything anew then).
    [[nodiscard]] std::uint64_t identity() const { return identity_.value(); }
    [[nodiscard]] std::uint64_t changes() const { return changes_; }
    [[nodiscard]] std::optional<std::span<const RowSplice>> splices_since(std::uint64_t from) const;

private:
    static constexpr std::size_t kept_splices = 64;

    // Where row `index` ends, its line end included.
    [[nodiscard]] std::size_t end_of(std::size_t index) const;
    // Where the text of row `index` ends, before its line end.
    [[nodiscard]] std::size_t text_end_of(std::size_t index) const;
    // Where row `index` begins; the end of the text for row_count().
    [[nodiscard]] std::size_t begin_of(std::size_t index) const;
    void find_rows();
    // The same after the rows [at, at + count), which began at `begin` and held `replaced` bytes,
    // became the `size` bytes from `begin`.
    void find_rows(std::size_t at, std::size_t count, std::size_t begin, std::size_t size,
                   std::size_t replaced);

    std::string text_;
    std::vector<std::size_t> starts_; // where each row begins in text_
    std::vector<TypedCells> typed_;   // one per row
    std::string line_end_ = "\n";
    DocumentIdentity identity_;
    std::uint64_t changes_ = 0;
    std::vector<RowSplice> splices_; // of the last changes, up to changes_
};

} // namespace zt::web
