/*
 * Drives ListEditor through its public calls and checks the text, the cells shown, the saved state
 * and the history that each edit leaves. Several tests walk a table of cases with a new editor for
 * each, so that no history carries over from one case to the next. One test runs random edits and
 * compares a full undo and a full redo with the texts noted before. The expected texts are exact
 * bytes, spacing and line ends included, because undo has to restore a file as it was opened.
 */
#include "web/list_editor.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zt::web {
namespace {

// The text is opened as a file, so the editor starts with no unsaved changes. The opening is a
// step as well: one undo more than the test's own steps leads back to the empty list of a new
// editor.
ListEditor editor_of(const std::string& text)
{
    ListEditor editor;
    editor.replace(text, "list.prg", true);
    return editor;
}

// Types `text` into a cell key by key, as the page sends it: the cell's whole text each time.
void type(ListEditor& editor, std::size_t row, std::size_t cell, const std::string& text)
{
    const std::uint64_t list = editor.list_number();
    // fresh begins a new step even if the last keys went into the same cell, and the texts after
    // it join that step. In a cell that is already empty this call changes nothing, and the step
    // begins with the first character instead. A failed assertion leaves only this helper, not the
    // test that called it.
    ASSERT_TRUE(editor.set_cell(list, row, cell, "", true));
    for (std::size_t i = 1; i <= text.size(); ++i) {
        ASSERT_TRUE(editor.set_cell(list, row, cell, text.substr(0, i), false));
    }
}

TEST(ListEditor, TypedCellsStayWhereTheyWereTyped)
{
    struct Case {
        std::size_t cell;
        std::string text;
        RowCells shown;
        std::string list;
    };
    const std::vector<Case> cases = {
        {1, "433125x", {"1", "433125x", "145000", "club"}, "1 433125x 145000 club\n"},
        {1, "4331 25", {"1", "4331 25", "145000", "club"}, "1 4331 25 145000 club\n"},
        {0, "", {"", "433125", "145000", "club"}, "433125 145000 club\n"},
        {2, "145000 x", {"1", "433125", "145000 x", "club"}, "1 433125 145000 x club\n"},
        // A clean edit keeps the spacing of the line.
        {1, "216000", {"1", "216000", "145000", "club"}, "1\t216000  145000   club\n"},
        {3, "a\nb", {"1", "433125", "145000", "a b"}, "1\t433125  145000   a b\n"},
    };
    for (const Case& c : cases) {
        ListEditor editor = editor_of("1\t433125  145000   club\n");
        // These cases begin from a line with single spaces. The others begin from the one with a
        // tab and wider gaps, where 433125x shows the line rebuilt with single spaces and 216000
        // shows its spacing kept.
        if (c.cell == 2 || c.cell == 0 || c.text.find(' ') != std::string::npos) {
            editor = editor_of("1 433125 145000 club\n");
        }
        type(editor, 0, c.cell, c.text);
        EXPECT_EQ(editor.document().cells(0), c.shown) << c.text;
        EXPECT_EQ(editor.document().text(), c.list) << c.text;
        // Typing the cell back to a number the reader reads drops the typed cells.
        editor.set_cell(editor.list_number(), 0, c.cell, c.shown[c.cell], false);
        EXPECT_EQ(editor.document().cells(0), c.shown);
    }
}

TEST(ListEditor, EveryStepIsUndoneAndRedone)
{
    // The channels are out of order so that the sort has something to change. An edit that changed
    // nothing would leave no step, and the undo below would take back the opening instead.
    const std::string text = "3 433125 145000\n1 216000 0\n2 216125 125\n3 216250 250\n";
    using Step = std::function<bool(ListEditor&)>;
    const std::vector<std::pair<std::string, Step>> steps = {
        {"typing",
         [](ListEditor& e) {
             type(e, 1, 1, "216500x");
             return true;
         }},
        {"add", [](ListEditor& e) { return e.add_row(e.list_number(), 4); }},
        {"delete", [](ListEditor& e) { return e.delete_rows(e.list_number(), 1, 2); }},
        {"move", [](ListEditor& e) { return e.move_rows(e.list_number(), 0, 2, 2); }},
        {"paste", [](ListEditor& e) { return e.paste_rows(e.list_number(), 1, "9\t1\t2\n8 3 4"); }},
        {"sort",
         [](ListEditor& e) {
             std::vector<std::int64_t> repeated;
             return e.sort_by_channel(e.list_number(), 4, repeated);
         }},
        {"fill down", [](ListEditor& e) { return e.fill_down(e.list_number(), 0, 3); }},
        {"open",
         [](ListEditor& e) {
             e.replace("7 1 2\n", "other.prg", true);
             return true;
         }},
        {"new",
         [](ListEditor& e) {
             e.replace("", "", false);
             return true;
         }},
    };
    for (const auto& [what, step] : steps) {
        ListEditor editor = editor_of(text);
        ASSERT_TRUE(step(editor)) << what;
        const std::string changed = editor.document().text();
        EXPECT_NE(changed, text) << what;
        EXPECT_TRUE(editor.undo()) << what;
        EXPECT_EQ(editor.document().text(), text) << what;
        EXPECT_EQ(editor.name(), "list.prg") << what;
        // The undo restores the version that the opening marked as saved, not just the same text.
        EXPECT_FALSE(editor.has_unsaved_changes()) << what;
        EXPECT_TRUE(editor.redo()) << what;
        EXPECT_EQ(editor.document().text(), changed) << what;
        EXPECT_FALSE(editor.redo()) << what;
    }
}

// Rows pasted onto an empty row take its place; onto a row that holds anything, or behind the
// last row, they come in before it and take nothing away.
TEST(ListEditor, PastedRowsTakeThePlaceOfAnEmptyRowOnly)
{
    struct Case {
        std::string text;
        std::size_t at;
        std::string pasted;
    };
    // The same two lines are pasted each time, and the tabs in the first come out as spaces. In
    // the last case the place equals the row count, so there is no row to replace.
    const std::vector<Case> cases = {
        {"1 2 3\n\n4 5 6\n", 1, "1 2 3\n9 1 2\n8 3 4\n4 5 6\n"},
        {"\n", 0, "9 1 2\n8 3 4\n"},
        {"1 2 3\n4 5 6\n", 1, "1 2 3\n9 1 2\n8 3 4\n4 5 6\n"},
        {"1 2 3\n; a remark\n", 1, "1 2 3\n9 1 2\n8 3 4\n; a remark\n"},
        {"1 2 3\n", 1, "1 2 3\n9 1 2\n8 3 4\n"},
    };
    for (const Case& c : cases) {
        ListEditor editor = editor_of(c.text);
        ASSERT_TRUE(editor.paste_rows(editor.list_number(), c.at, "9\t1\t2\n8 3 4")) << c.text;
        EXPECT_EQ(editor.document().text(), c.pasted) << c.text;
    }
}

TEST(ListEditor, SortKeepsTheOrderOfAChannelGivenTwiceAndFillDownCounts)
{
    ListEditor editor = editor_of("3 1 1\n1 2 2\n3 3 3\nx\n0 4 4\n");
    std::vector<std::int64_t> repeated;
    // Only the first three rows take part, so 0 4 4 stays last although its channel is the lowest.
    // Of the two rows for channel 3, the one ending in 1 1 has to stay ahead of the one ending in
    // 3 3.
    ASSERT_TRUE(editor.sort_by_channel(editor.list_number(), 3, repeated));
    EXPECT_EQ(repeated, (std::vector<std::int64_t>{3}));
    EXPECT_EQ(editor.document().text(), "1 2 2\n3 1 1\n3 3 3\nx\n0 4 4\n");
    // Counting on from 1 gives the next rows 2 and 3, and the third row had 3 already.
    ASSERT_TRUE(editor.fill_down(editor.list_number(), 0, 3));
    EXPECT_EQ(editor.document().text(), "1 2 2\n2 1 1\n3 3 3\nx\n0 4 4\n");
    EXPECT_FALSE(editor.fill_down(editor.list_number(), 3, 2)); // "x" gives no channel
}

// A sort asked for more entries than the list has rows sorts the rows there are.
TEST(ListEditor, SortsNoMoreRowsThanTheListHas)
{
    ListEditor editor = editor_of("3 1 1\n1 2 2\n2 3 3");
    std::vector<std::int64_t> repeated;
    // The 1000 is cut to the three rows. The last row was opened without a line end, and after the
    // sort each row has one.
    ASSERT_TRUE(editor.sort_by_channel(editor.list_number(), 1000, repeated));
    EXPECT_TRUE(repeated.empty());
    EXPECT_EQ(editor.document().text(), "1 2 2\n2 3 3\n3 1 1\n");
}

// A fill takes two rows at least, all of them in the list that is open.
TEST(ListEditor, FillDownTakesTwoRowsOrMoreOfTheListThatIsOpen)
{
    struct Case {
        std::size_t first;
        std::size_t count;
        bool done;
    };
    // With four rows, first + count may reach 4 but not pass it: {0, 4} and {1, 3} are done, {0,
    // 5} and {1, 4} are refused. A count of 1 leaves no row to give a number to, and {3, 2} would
    // need a fifth row.
    const Case cases[] = {{0, 1, false}, {0, 2, true},  {0, 4, true}, {0, 5, false},
                          {1, 3, true},  {1, 4, false}, {3, 2, false}};
    for (const Case& c : cases) {
        ListEditor editor = editor_of("1 1 1\n5 2 2\n5 3 3\n5 4 4\n");
        EXPECT_EQ(editor.fill_down(editor.list_number(), c.first, c.count), c.done)
            << c.first << ", " << c.count;
    }
    ListEditor editor = editor_of("1 1 1\n5 2 2\n");
    // Two rows exist and the range fits, so only the wrong list number can be the reason to
    // refuse.
    EXPECT_FALSE(editor.fill_down(editor.list_number() + 1, 0, 2)) << "a list no longer open";
    EXPECT_EQ(editor.document().text(), "1 1 1\n5 2 2\n");
}

TEST(ListEditor, FillDownCountsOnFromTheChannelAsTyped)
{
    struct Case {
        std::string first;
        std::array<std::string, 2> after; // the channels the next two lines are given
    };
    // The large values sit where a count kept in 16, 32 or 64 bits would run over, so they show
    // that the digits are counted as text. The others cover signs and zeros: -2 passes -1 and ends
    // at a plain 0, -0 counts as 0 and is followed by 1, and leading zeros are not carried into
    // the rows below.
    const std::vector<Case> cases = {
        {"65535", {"65536", "65537"}}, // the reader cuts them to 0 and 1: check names them
        {"32767", {"32768", "32769"}},
        {"4294967295", {"4294967296", "4294967297"}},
        {"99999999999999999999", {"100000000000000000000", "100000000000000000001"}},
        {"-2", {"-1", "0"}},
        {"-10", {"-9", "-8"}},
        {"-+100", {"-99", "-98"}},
        {"-0", {"1", "2"}},
        {"+9", {"10", "11"}},
        {"007", {"8", "9"}},
    };
    for (const Case& c : cases) {
        ListEditor editor = editor_of(c.first + " 433125 145000\n1 216000 0\n1 216125 125 club\n");
        ASSERT_TRUE(editor.fill_down(editor.list_number(), 0, 3)) << c.first;
        // The first row must keep its channel exactly as typed, 007 or -+100 included; only the
        // rows below it are given plain numbers. Everything behind the channel, such as club,
        // stays.
        EXPECT_EQ(editor.document().text(), c.first + " 433125 145000\n" + c.after[0] +
                                                " 216000 0\n" + c.after[1] + " 216125 125 club\n")
            << c.first;
    }
}

// The list's bytes and the cells every row shows.
std::string shown(const ListEditor& editor)
{
    std::string text = editor.document().text();
    // Two states can have the same bytes and differ only in how the cells divide them, so the text
    // alone could miss a change. A bar goes before each cell: a row with 1, 2, 3 and an empty last
    // cell adds |1|2|3|.
    for (std::size_t row = 0; row < editor.document().row_count(); ++row) {
        for (const std::string& cell : editor.document().cells(row)) {
            text += '|' + cell;
        }
    }
    return text;
}

TEST(ListEditor, AStepThatChangesNothingIsNoStepToUndo)
{
    // The channels already run 1, 2, 3, so that both the fill and the sort give back the rows they
    // were given.
    const std::string text = "1 433125 145000\n2 216000 0\n3 216125 x\n";
    using Step = std::function<void(ListEditor&)>;
    const std::vector<std::pair<std::string, Step>> steps = {
        {"the cell's own text",
         [](ListEditor& e) { e.set_cell(e.list_number(), 1, 1, "216000", true); }},
        {"typed back key by key", [](ListEditor& e) { type(e, 1, 1, "216000"); }},
        {"an edit typed away again",
         [](ListEditor& e) {
             // The last cell of this row starts out empty. Clearing it again without fresh belongs
             // to the same run of keys, so the step that the c began is dropped and not kept as an
             // edit that does nothing.
             type(e, 0, 3, "club");
             e.set_cell(e.list_number(), 0, 3, "", false);
         }},
        {"a fill of counted channels", [](ListEditor& e) { e.fill_down(e.list_number(), 0, 3); }},
        {"a sort of sorted lines",
         [](ListEditor& e) {
             std::vector<std::int64_t> repeated;
             e.sort_by_channel(e.list_number(), 3, repeated);
         }},
    };
    for (const auto& [what, step] : steps) {
        ListEditor editor = editor_of(text);
        step(editor);
        EXPECT_EQ(editor.document().text(), text) << what;
        EXPECT_FALSE(editor.has_unsaved_changes()) << what;
        // Keys typed next are a step of their own, and the first undo takes them back.
        editor.set_cell(editor.list_number(), 1, 1, "21600", false);
        // The key before this one opened a step although it was not fresh, because the edits above
        // leave no typing place behind; this one joins it. Had a place been left over, the keys
        // would have joined a step that is gone or belongs to something else.
        editor.set_cell(editor.list_number(), 1, 1, "216001", false);
        EXPECT_EQ(editor.document().cells(1)[1], "216001") << what;
        ASSERT_TRUE(editor.undo()) << what;
        EXPECT_EQ(editor.document().text(), text) << what;
        ASSERT_TRUE(editor.undo()) << what; // then the opening
        EXPECT_EQ(editor.document().text(), "") << what;
    }
}

TEST(ListEditor, AnEditOfAnotherListIsRefused)
{
    ListEditor editor = editor_of("1 2 3\n2 3 4\n");
    const std::uint64_t old = editor.list_number();
    editor.replace("5 6 7\n6 7 8\n", "new.prg", true);
    // The row and the cell exist in both lists, so only the old number can get this refused.
    EXPECT_FALSE(editor.set_cell(old, 1, 0, "27", false));
    EXPECT_FALSE(editor.delete_rows(old, 0, 1));
    EXPECT_FALSE(editor.add_row(old, 0));
    EXPECT_EQ(editor.document().text(), "5 6 7\n6 7 8\n");
    EXPECT_TRUE(editor.undo()); // the old list is back, and takes its edits again
    EXPECT_TRUE(editor.set_cell(old, 1, 0, "27", true));
    EXPECT_EQ(editor.document().text(), "1 2 3\n27 3 4\n");
}

TEST(ListEditor, KeysInOneCellAreOneStepAndChangesAreToldUntilSaved)
{
    ListEditor editor = editor_of("1 2 3\n");
    EXPECT_FALSE(editor.has_unsaved_changes());
    // Two cells make two steps, however many keys each one takes: the first undo below gives 12 2
    // 3 and the second 1 2 3.
    type(editor, 0, 0, "12");
    type(editor, 0, 1, "34");
    EXPECT_TRUE(editor.has_unsaved_changes());
    // Two versions now count as saved, the one opened and this one. The state between them, with
    // only the first cell typed, does not, so the first undo brings unsaved changes back.
    editor.mark_saved();
    EXPECT_FALSE(editor.has_unsaved_changes());
    EXPECT_TRUE(editor.undo());
    EXPECT_EQ(editor.document().text(), "12 2 3\n");
    EXPECT_TRUE(editor.has_unsaved_changes());
    EXPECT_TRUE(editor.undo());
    EXPECT_EQ(editor.document().text(), "1 2 3\n");
    EXPECT_FALSE(editor.has_unsaved_changes()); // as the file holds it
    EXPECT_TRUE(editor.undo());                 // the opening itself
    EXPECT_FALSE(editor.undo());
    EXPECT_FALSE(editor.replace("9 9 9\n", "", false)); // the empty start had no changes
    EXPECT_TRUE(editor.replace("8 8 8\n", "", false));  // the new list had none saved
}

// Random steps of every kind on random lists: undoing them all gives back the list as opened,
// byte for byte, and redoing them all the list they made.
TEST(ListEditor, AnyRunOfStepsIsUndoneAndRedoneWhole)
{
    // The fixed seed gives the same rounds on each run, so a round number printed by a failure can
    // be found again.
    std::mt19937 random(17);
    // Some of these lines have spacing or characters that a line rebuilt from its cells need not
    // repeat, so the undo has to bring back the stored bytes.
    const std::vector<std::string> pieces = {"1 433125 145000", "  7\t2 3 x", "",     "\r",
                                             "# head",          "5 6",        "\x1a", "-3 +4 5abc"};
    const std::vector<std::string> texts = {"12", "4331 25", "", "x", "-7", "9 9", "a\tb"};
    const auto pick = [&](const auto& from) { return from[random() % from.size()]; };
    for (int round = 0; round < 200; ++round) {
        std::string text;
        for (int line = 0, lines = static_cast<int>(random() % 6); line < lines; ++line) {
            text += pick(pieces) + (random() % 3 == 0 ? "\r\n" : "\n");
        }
        if (random() % 2 == 0 && !text.empty()) {
            // Of a \r\n only the \n goes, which leaves a text that ends in a lone \r.
            text.pop_back(); // no line end after the last line
        }
        ListEditor editor = editor_of(text);
        std::size_t steps = 0; // those that changed the list: only they are undone
        for (int i = 0; i < 12; ++i) {
            const std::string before = shown(editor);
            const std::uint64_t list = editor.list_number();
            const std::size_t rows = editor.document().row_count();
            // Without rows the edits are still sent with row 0: typing, deleting and moving are
            // then refused, while adding and pasting may put rows into the empty list.
            const std::size_t row = rows == 0 ? 0 : random() % rows;
            bool done = false;
            switch (random() % 6) {
            case 0:
                // fresh makes each of these a step of its own; joined edits of one cell would
                // upset the count of steps.
                done = editor.set_cell(list, row, random() % cell_count, pick(texts), true);
                break;
            case 1:
                done = editor.add_row(list, rows == 0 ? 0 : random() % (rows + 1));
                break;
            case 2:
                // A count of 2 on the last row reaches too far and is refused, so refusals are
                // mixed in with the edits that work.
                done = editor.delete_rows(list, row, 1 + random() % 2);
                break;
            case 3:
                done = editor.move_rows(list, row, 1, rows == 0 ? 0 : random() % rows);
                break;
            case 4:
                done = editor.paste_rows(list, row, "8\t1\t2\n9 3 4\n");
                break;
            default:
                done = editor.fill_down(list, 0, rows);
                break;
            }
            // done is not enough by itself, since set_cell gives back true for a cell's own text
            // too, which leaves no step. Comparing what is shown as well makes steps match the
            // steps kept on top of the opening.
            steps += done && shown(editor) != before ? 1u : 0u;
        }
        const std::string changed = editor.document().text();
        // Goes back by the counted steps only and leaves the opening in place, so the text
        // expected afterwards is the one opened and not an empty list.
        for (std::size_t i = 0; i < steps; ++i) {
            const std::string before = shown(editor);
            ASSERT_TRUE(editor.undo()) << round;
            EXPECT_NE(shown(editor), before) << round; // every undo changes what is shown
        }
        EXPECT_EQ(editor.document().text(), text) << round;
        for (std::size_t i = 0; i < steps; ++i) {
            ASSERT_TRUE(editor.redo()) << round;
        }
        EXPECT_EQ(editor.document().text(), changed) << round;
    }
}

TEST(ListEditor, KeepsItsHistoryWithinItsBounds)
{
    struct Case {
        HistoryBounds bounds;
        std::size_t undone; // how many of the 5 lists opened after the first are undone
    };
    // Each list opened is 11 bytes, and its step holds the list it replaced, so the first step
    // holds none and the others 11 each. Within 25 bytes two steps fit, as 11 + 11 is 22 and a
    // third would make 33. A bound of 1 byte still leaves the newest step. With room for
    // everything all 6 are undone, the first opening included.
    for (const Case& c : std::vector<Case>{{{3, 1u << 20}, 3},
                                           {{100, 25}, 2},
                                           {{100, 1}, 1},
                                           {{1, 1u << 20}, 1},
                                           {{100, 1u << 20}, 6}}) {
        ListEditor editor(c.bounds);
        for (int i = 0; i < 6; ++i) {
            editor.replace(std::string(10, static_cast<char>('a' + i)) + "\n", "", true);
        }
        std::size_t undone = 0;
        while (editor.undo()) {
            ++undone;
        }
        EXPECT_EQ(undone, c.undone) << c.bounds.steps << " steps, " << c.bounds.bytes << " bytes";
    }
}

} // namespace
} // namespace zt::web
