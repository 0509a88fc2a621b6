/*
 * Checks how a line is taken apart into cells and put together again, how pasted tables become
 * lines, and how `ListDocument` changes its rows and undoes that. Where a line may be rewritten,
 * the measure is the reader's `split_line`: the bytes can differ, the reading cannot. The document
 * tests assign a text, apply changes and compare the full text, so a lost or doubled line end
 * shows. Each change returns its own inverse, and that inverse is valid only for the list as the
 * change left it.
 */
#include "web/list_document.hpp"

#include "channels/channel_list_reader.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace zt::web {
namespace {

struct CellsCase {
    std::string line;
    RowCells cells;
};

TEST(CellsOf, ShowWhatTheReaderReadsWhereItStands)
{
    // A sign starts a new number even without a blank, so "1-2-3 x" fills all three. A CR between
    // digits does not end a number and stays in the cell. A sign with no digit behind it stops the
    // scan: "1 - 3" gives only the channel, and "- 3" becomes the remark.
    const std::vector<CellsCase> cases = {
        {"1 433125 145000", {"1", "433125", "145000", ""}},
        {"  7\t433125 -145000   club net", {"7", "433125", "-145000", "club net"}},
        {"-+3 +5 -0", {"-+3", "+5", "-0", ""}},
        {"5 433125 145000abc", {"5", "433125", "145000", "abc"}},
        {"1-2-3 x", {"1", "-2", "-3", "x"}},
        {"1 4\r3 5 r\rm", {"1", "4\r3", "5", "r\rm"}},
        // Lines that are no entry: the numbers read before the scan stopped, then the rest.
        {"# my channels", {"", "", "", "# my channels"}},
        {"1 433125", {"1", "433125", "", ""}},
        {"1 2 x 4", {"1", "2", "", "x 4"}},
        {"1 - 3", {"1", "", "", "- 3"}},
        {"   ", {"", "", "", ""}},
        {"", {"", "", "", ""}},
    };
    for (const CellsCase& c : cases) {
        EXPECT_EQ(cells_of(c.line), c.cells) << c.line;
    }
}

// `result` is the whole line expected once cell `cell` of `line` is made `text`.
struct EditCase {
    std::string line;
    std::size_t cell;
    std::string text;
    std::string result;
};

TEST(WithCell, WritesOneCellAndLeavesTheRestOfTheLine)
{
    // In "1-2-3", writing 5 over the -2 needs a blank, or the line would begin with 15; writing 7
    // over the 1 needs none, as the sign parts the numbers. In the last case the line has no third
    // number, so it is rebuilt from its cells, and the 3 that was typed as remark now stands where
    // the third number is read.
    const std::vector<EditCase> cases = {
        {"1 433125 145000   club net", 0, "12", "12 433125 145000   club net"},
        {"1 433125 145000   club net", 2, "-125", "1 433125 -125   club net"},
        {"1 433125 145000   club net", 3, "north", "1 433125 145000   north"},
        {"1\t433125\t145000", 1, "", "1\t\t145000"},
        // A remark where there was none, and one stuck to the number, keep a blank before them.
        {"1 433125 145000", 3, "club", "1 433125 145000 club"},
        {"1 433125 145000abc", 3, "club", "1 433125 145000 club"},
        {"1 433125 145000  ", 3, "club", "1 433125 145000  club"},
        // Numbers that stand with no blank between must not run into the one before.
        {"1-2-3", 1, "5", "1 5-3"},
        {"1-2-3", 0, "7", "7-2-3"},
        // A cell past the numbers of a line that is no entry: the line is written anew.
        {"1 433125", 2, "145000", "1 433125 145000"},
        {"# heading", 0, "5", "5 # heading"},
        {"", 0, "3", "3"},
        {"1 2 x", 3, "3 remark", "1 2 3 remark"},
    };
    for (const EditCase& c : cases) {
        EXPECT_EQ(with_cell(c.line, c.cell, c.text), c.result)
            << '"' << c.line << "\" cell " << c.cell << " = " << c.text;
    }
}

// Entries and lines that are no entry, shared by two tests. The numbers 65537 and 2147483648 lie
// just past the 16-bit range and the signed 32-bit range, so large values have to survive a
// rewrite as well. The vector is built on the first call and lives on, so the reference stays
// valid.
const std::vector<std::string>& sample_lines()
{
    static const std::vector<std::string> lines = {
        "1 433125 145000",
        "  7\t433125 -145000   club net",
        "-+3 +5 -0",
        "5 433125 145000abc",
        "1-2-3 x",
        "1 4\r3 5 r\rm",
        "# my channels",
        "1 433125",
        "1 2 x 4",
        "65537 2147483648 9 z",
        "",
        " \t ",
    };
    return lines;
}

TEST(WithCell, WritingACellItsOwnTextChangesNoReading)
{
    for (const std::string& line : sample_lines()) {
        const RowCells cells = cells_of(line);
        for (std::size_t cell = 0; cell < cell_count; ++cell) {
            // The bytes may change here: "145000abc" gets a blank before its remark when "abc" is
            // written over itself. That is why the reading and the cells are compared, not the
            // line.
            const std::string edited = with_cell(line, cell, cells[cell]);
            EXPECT_EQ(split_line(edited).entry, split_line(line).entry)
                << '"' << line << "\" cell " << cell << " -> \"" << edited << '"';
            // Needed beside the entry check, which cannot tell two lines apart when neither of
            // them is an entry.
            EXPECT_EQ(cells_of(edited), cells) << '"' << line << "\" cell " << cell;
        }
    }
}

TEST(PastedText, SpreadsheetRowsBecomeLines)
{
    // The CR LF behind the last row closes it and does not start a third, empty line.
    EXPECT_EQ(lines_of_pasted_text("1\t433125\t145000\tclub\r\n2\t216000\t0\r\n"),
              (std::vector<std::string>{"1 433125 145000 club", "2 216000 0"}));
    // Cells past the fourth stay in the remark, TABs between.
    EXPECT_EQ(lines_of_pasted_text("3\t433125\t145000\ta\tb"),
              (std::vector<std::string>{"3 433125 145000 a\tb"}));
    // An empty cell leaves a gap the reader passes over, as the blanks before a number.
    EXPECT_EQ(lines_of_pasted_text("3\t\t433125\t145000"),
              (std::vector<std::string>{"3 433125 145000"}));
    // Lines without TABs are list lines pasted as text, kept as they are, blank ones too.
    EXPECT_EQ(lines_of_pasted_text("4 433125 145000  x\n\n5 1 2"),
              (std::vector<std::string>{"4 433125 145000  x", "", "5 1 2"}));
    // No text gives no lines, not one empty line.
    EXPECT_TRUE(lines_of_pasted_text("").empty());
}

TEST(PastedText, ATableCopiedOutReadsBackTheSame)
{
    for (const std::string& line : sample_lines()) {
        const std::string copied = tab_separated(line);
        // The line end makes the copy one line even if it is empty; without it, an empty text
        // would paste as nothing.
        const std::vector<std::string> pasted = lines_of_pasted_text(copied + "\n");
        ASSERT_EQ(pasted.size(), 1u) << copied;
        EXPECT_EQ(split_line(pasted[0]).entry, split_line(line).entry) << copied;
        // A line that is no entry only has to stay one; its cells are not compared.
        if (split_line(line).entry) {
            EXPECT_EQ(cells_of(pasted[0]), cells_of(line)) << copied;
        }
    }
}

// Copies the rows out of their views, so the result stays good when the list is edited afterwards.
std::vector<std::string> rows_of(const ListDocument& list)
{
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < list.row_count(); ++i) {
        rows.emplace_back(list.row(i));
    }
    return rows;
}

using Rows = std::vector<std::string>;

TEST(ListDocument, RowsAreTheLinesWithoutTheirLineEnds)
{
    // In the sixth case both CRs before the first LF belong to the line end, and so does the CR
    // that closes the text, which leaves "a", an empty row and "b". A CR inside a line stays in
    // its row, and byte 26 is a row like any other to the document.
    const std::vector<std::pair<std::string, Rows>> cases = {
        {"", {}},
        {"\n", {""}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\r\n\r\nb\r", {"a", "", "b"}},
        {"x\ry\n", {"x\ry"}},
        {"1 2 3\n\x1a\n", {"1 2 3", "\x1a"}},
    };
    for (const auto& [text, rows] : cases) {
        ListDocument list;
        list.assign(text);
        EXPECT_EQ(rows_of(list), rows) << text;
        EXPECT_EQ(list.text(), text);
    }
}

TEST(ListDocument, AnEditChangesItsRowAloneAndKeepsItsLineEnd)
{
    ListDocument list;
    // One row with CR LF, one with LF and one with no line end, so that each kind has to outlast
    // an edit. The second row is made empty and must still count as a row.
    list.assign("a\r\nb\nc");
    list.replace_row(0, "A1");
    list.replace_row(1, "");
    list.replace_row(2, "C");
    EXPECT_EQ(list.text(), "A1\r\n\nC");
    EXPECT_EQ(rows_of(list), (Rows{"A1", "", "C"}));
}

TEST(ListDocument, NewRowsTakeTheListsLineEnd)
{
    ListDocument crlf;
    crlf.assign("a\r\nb");
    // Row index 2 is behind the last row. The "b" there has no line end, so it gets CR LF first;
    // otherwise "b" and "c" would run together.
    crlf.insert_rows(2, {"c"});
    crlf.insert_rows(0, {"0", ""});
    EXPECT_EQ(crlf.text(), "0\r\n\r\na\r\nb\r\nc\r\n");

    ListDocument lf;
    lf.assign("a\nb\r");
    // The CR behind "b" is already there and stays, so the LF added after it makes CR LF, although
    // new rows in this list end with LF.
    lf.insert_rows(2, {"c"});
    EXPECT_EQ(lf.text(), "a\nb\r\nc\n");

    ListDocument empty;
    empty.assign("");
    empty.insert_rows(0, {"1 2 3"});
    EXPECT_EQ(empty.text(), "1 2 3\n");

    // A run without a line end put before other rows is given one.
    ListDocument before;
    before.assign("a\r\nb\r\n");
    // The run carries one null pointer because `typed` needs an element for each row in `bytes`.
    before.apply({0, 0, {"x", {nullptr}}});
    EXPECT_EQ(before.text(), "x\r\na\r\nb\r\n");
}

TEST(ListDocument, RowsMoveAndGoWithTheirLineEnds)
{
    ListDocument list;
    list.assign("a\nb\r\nc");
    list.move_rows(2, 1, 0); // the last row, which had no line end, is given one
    EXPECT_EQ(list.text(), "c\na\nb\r\n");
    // The target is the index the row has after the move, not a gap counted before it: "c" goes
    // from 0 to 2 and becomes the last of three rows.
    list.move_rows(0, 1, 2);
    EXPECT_EQ(list.text(), "a\nb\r\nc\n");
    list.move_rows(1, 1, 0);
    EXPECT_EQ(list.text(), "b\r\na\nc\n");
    list.erase_rows(1, 1);
    EXPECT_EQ(rows_of(list), (Rows{"b", "c"}));
    list.erase_rows(1, 1);
    list.erase_rows(0, 1);
    EXPECT_EQ(list.text(), "");
    EXPECT_EQ(list.row_count(), 0u);
}

TEST(ListDocument, EveryChangeAppliedAndUndoneGivesBackTheBytes)
{
    const std::vector<std::string> texts = {
        "", "a", "a\n", "a\r\nb\r\nc", "a\nb\r\r\nc\n", "a\nb\r", "1 2 3\n\x1a\nx"};
    for (const std::string& text : texts) {
        ListDocument probe;
        probe.assign(text);
        const std::size_t rows = probe.row_count();
        // The changes are built anew for each text, since their ranges depend on its row count. A
        // text of three rows gives 25: two insertions, three replacements, six deletions and
        // fourteen moves, among them moves to the place where the rows already stand.
        std::vector<std::function<RowsChange(ListDocument&)>> changes = {
            [](ListDocument& l) { return l.insert_rows(0, {"n"}); },
            [rows](ListDocument& l) {
                return l.insert_rows(rows, {"m", ""});
            },
        };
        for (std::size_t first = 0; first < rows; ++first) {
            changes.push_back([first](ListDocument& l) { return l.replace_row(first, "r"); });
            for (std::size_t count = 1; first + count <= rows; ++count) {
                changes.push_back(
                    [first, count](ListDocument& l) { return l.erase_rows(first, count); });
                for (std::size_t to = 0; to + count <= rows; ++to) {
                    changes.push_back([first, count, to](ListDocument& l) {
                        return l.move_rows(first, count, to);
                    });
                }
            }
        }
        for (std::size_t i = 0; i < changes.size(); ++i) {
            // Each change gets a fresh list, so one that goes wrong cannot spoil the next.
            ListDocument list;
            list.assign(text);
            RowsChange undo = changes[i](list);
            const std::string changed = list.text();
            // Applying the undo gives back the redo, so both directions are checked with the one
            // function.
            RowsChange redo = list.apply(std::move(undo));
            EXPECT_EQ(list.text(), text) << "change " << i << " of \"" << text << '"';
            list.apply(std::move(redo));
            EXPECT_EQ(list.text(), changed) << "change " << i << " of \"" << text << '"';
            // Only the last row may lack a line end; any other without one would merge with the
            // row behind it. Writing `row + 1 <` also keeps an empty list from wrapping the
            // unsigned count below zero.
            for (std::size_t row = 0; row + 1 < list.row_count(); ++row) {
                EXPECT_EQ(list.row_bytes(row).back(), '\n') << "change " << i << " row " << row;
            }
        }
    }
}

TEST(ListDocument, MovedRowsKeepTheirOrderAndTypedCells)
{
    ListDocument list;
    list.assign("a\nb\nc\nd\n");
    // The line "5" would read back with 5 as the channel, while it was typed as the first value,
    // so the row needs its typed cells to show that.
    const TypedCells typed = std::make_shared<const RowCells>(RowCells{"", "5", "", ""});
    list.replace_row(1, "5", typed);
    list.move_rows(1, 2, 2); // b and c behind d
    EXPECT_EQ(list.text(), "a\nd\n5\nc\n");
    // This compares pointers: the very same cells object must have moved with the row.
    EXPECT_EQ(list.typed(2), typed);
    EXPECT_EQ(list.cells(2), (RowCells{"", "5", "", ""}));
    EXPECT_EQ(list.cells(3), cells_of("c"));
    list.move_rows(2, 2, 0);
    EXPECT_EQ(list.text(), "5\nc\na\nd\n");
    EXPECT_EQ(list.typed(0), typed);
    EXPECT_EQ(list.typed(1), nullptr);
}

// A change is held when its rows stand in the list already, the bytes and the typed cells alike.
TEST(ListDocument, HoldsAChangeWhoseBytesAndTypedCellsAreThere)
{
    ListDocument list;
    list.assign("a\nb");
    RowRun as_it_is;
    list.add_row_to(as_it_is, 0);
    RowRun typed_in;
    const TypedCells typed = std::make_shared<const RowCells>(RowCells{"a", "", "", ""});
    // The line is the row's own text, so the bytes agree and only the typed cells can make `holds`
    // say no.
    list.add_edited_row_to(typed_in, 0, "a", typed);
    EXPECT_EQ(typed_in.bytes, as_it_is.bytes);
    EXPECT_TRUE(list.holds({0, 1, as_it_is}));
    EXPECT_FALSE(list.holds({0, 1, typed_in})) << "the same bytes, cells the row was not typed";
    // Once the typed cells are in the list, the two answers change places.
    list.apply({0, 1, typed_in});
    EXPECT_TRUE(list.holds({0, 1, typed_in}));
    EXPECT_FALSE(list.holds({0, 1, as_it_is}));
}

// A line put in a run behind a last row that has no line end gives that row one.
TEST(ListDocument, ALineAddedBehindALastRowWithoutItsEndGivesItOne)
{
    ListDocument list;
    list.assign("a\nb");
    RowRun run;
    // Row 1 has no line end, so the run holds a bare "b" at this point. Were "c" put straight
    // behind it, the run would hold one row, "bc", but typed cells for two.
    list.add_row_to(run, 1);
    list.add_line_to(run, "c", nullptr);
    EXPECT_EQ(run.bytes, "b\nc\n");
}

TEST(CellProblem, SaysWhatTheReaderWillNotReadAsTyped)
{
    // Each case names the cells, the cell asked about and how the answer begins. One minus and
    // then one plus may stand before the digits, but no sign twice and no plus before a minus. An
    // empty cell is a problem only with a filled number behind it: in "1", "", "5" the reader
    // would take 5 as the first value.
    const std::vector<std::tuple<RowCells, std::size_t, std::string>> cases = {
        {{"1", "433125", "145000", "x"}, 1, ""},
        {{"-+3", "+5", "-0", ""}, 0, ""},
        {{"1", "433125x", "145000", ""}, 1, "not a whole number"},
        {{"1", "4331 25", "145000", ""}, 1, "not a whole number"},
        {{"1", "-", "145000", ""}, 1, "not a whole number"},
        {{"--5", "433125", "145000", ""}, 0, "not a whole number"},
        {{"+-5", "433125", "145000", ""}, 0, "not a whole number"},
        {{"++5", "433125", "145000", ""}, 0, "not a whole number"},
        {{"-+5", "433125", "145000", ""}, 0, ""},
        {{"", "433125", "145000", ""}, 0, "empty"},
        {{"1", "433125", "", ""}, 2, ""},
        {{"1", "", "", ""}, 1, ""},
        {{"1", "", "5", ""}, 1, "empty"},
        {{"1", "2", "3", "not a number"}, 3, ""},
    };
    for (const auto& [cells, cell, words] : cases) {
        const std::string problem = cell_problem(cells, cell);
        // Every string starts with the empty string, so `starts_with` would pass whatever the
        // answer was; the cases without a problem need the equality check.
        if (words.empty()) {
            EXPECT_EQ(problem, "") << cells[cell];
        } else {
            EXPECT_TRUE(problem.starts_with(words)) << cells[cell] << ": " << problem;
        }
    }
}

} // namespace
} // namespace zt::web
