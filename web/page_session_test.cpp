/*
 * These GoogleTest cases drive a PageSession through its public calls and compare the texts,
 * counts and bytes it hands back. The usual path is to open a list, table or image, call
 * analyse(), and read the Summary or ask for windows of rows, diagnostics and echo lines. Edits go
 * through editor(), which takes the list number from a Summary, and a further analyse() brings the
 * results that depend on analysis up to date. Where the expected image or echo is not written out,
 * it comes from convert_in_memory on the same text, so the session is held to the converter's own
 * output.
 */
#include "web/page_session.hpp"

#include "convert/conversion.hpp"
#include "image/image_file.hpp"
#include "inspect/sum.hpp"
#include "web/csv_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace zt::web {
namespace {

// The image that ztprog makes of `list`, as bytes.
std::string image_of(const std::string& list)
{
    // The result is used without a test for failure, so `list` has to be one that
    // convert_in_memory gives a result for. Lists with errors in them are converted elsewhere
    // through the session; the ones passed here are plain.
    const auto conversion = convert_in_memory(std::string_view(list), models.front());
    const auto bytes = conversion->image.bytes();
    // The length is passed along with the pointer, so bytes of value 0 do not cut the string
    // short. The string holds its own copy and outlives the local conversion.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Gives the session's image in the same form as image_of, so that a test can compare the two with
// a plain ==.
std::string image_text(const PageSession& session)
{
    const auto bytes = session.image();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A session with `list` opened as ZT310.prg and analysed, as the worker leaves it.
struct OpenedSession {
    // The order matters: analyse() has to follow open_list(), since the summary describes the list
    // just opened. As it is the session's first analysis, its changed_slots covers the whole
    // image, and the next analysis reports against it.
    explicit OpenedSession(const std::string& list)
    {
        // The last argument, false, says that the bytes were chosen as a list: an image given this
        // way is refused, while with true it opens as an image.
        opened = session.open_list(list, "ZT310.prg", false);
        summary = session.analyse();
    }
    PageSession session;
    // Both results are kept as they were after opening. Later edits and analyses do not refresh
    // them, so a test that goes on working must use the Summary its own analyse() returns.
    Outcome opened;
    Summary summary;
};

// The echo is handed out a window of lines at a time, each without its LF, and the windows
// together are ztprog's console text line for line.
TEST(PageSession, GivesTheEchoAWindowOfLinesAtATime)
{
    const std::string list = "1 433125 145000\n2 216000 0\n3 433125 0 x\n";
    OpenedSession page(list);
    const std::string console = convert_in_memory(std::string_view(list), models.front())->console;
    std::string joined;
    // The step equals the window size, so the windows neither overlap nor leave a gap. With an odd
    // number of lines the last window holds one line.
    for (std::size_t first = 0; first < page.summary.console_lines; first += 2) {
        for (const std::string& line : page.session.console(first, 2)) {
            EXPECT_EQ(line.find('\n'), std::string_view::npos) << line;
            // The LF taken off each line is put back, so the comparison below also requires the
            // console text to end in an LF.
            joined.append(line).append("\n");
        }
    }
    EXPECT_EQ(joined, console);
    // With four lines or more the loop runs at least twice, so the joining of windows is really
    // put to the test.
    EXPECT_GT(page.summary.console_lines, 3u);
}

TEST(PageSession, OpensAListAndSumsUpWhatCheckAndZtprogMakeOfIt)
{
    const std::string list = "1 433125 145000\n1 433250 0\n3 216000 0   club\n";
    OpenedSession page(list);
    EXPECT_TRUE(page.opened.changed);
    EXPECT_EQ(page.opened.replaced_changes, false);
    EXPECT_EQ(page.opened.status, "Opened ZT310.prg: 3 lines.");
    const Summary& s = page.summary;
    EXPECT_EQ(s.rows, 3u);
    EXPECT_EQ(s.entries, 3u);
    EXPECT_EQ(s.list_name, "ZT310.prg");
    EXPECT_EQ(s.image_file, "ZT310.bin");
    EXPECT_EQ(s.table_file, "ZT310.csv");
    EXPECT_EQ(s.image_slots, 256u);
    EXPECT_EQ(s.image_note, "2 channels placed in the 256 slots.");
    EXPECT_EQ(s.counts, "3 entries, 0 errors, 1 warning");
    EXPECT_EQ(s.diagnostics, 1u);
    EXPECT_FALSE(s.unsaved);
    EXPECT_EQ(image_text(page.session), image_of(list));
    EXPECT_EQ(page.session.list_text(), list);
    // The first summary gives every slot.
    ASSERT_EQ(s.changed_slots.size(), 256u);
    // The first member of a changed slot is its index from 0, the second its description; the
    // texts count channels from 1, so index 0 is channel 1.
    EXPECT_EQ(s.changed_slots[0].second.text,
              "Channel 1: first value 433250, second value 0, from line 2, which replaces 1 "
              "earlier line");
    EXPECT_EQ(s.changed_slots[1].second.text, "Channel 2: blank");
    EXPECT_EQ(s.changed_slots[2].second.text,
              "Channel 3: first value 216000, second value 0, from line 3");
}

TEST(PageSession, AKeystrokeAnswersWithTheSlotsItChangedAlone)
{
    OpenedSession page("1 433125 145000\n2 433125 145000\n3 433125 145000\n");
    // The number that names the open list. Editor calls take it first, and one that does not match
    // the open list is turned down, as the end of this test shows.
    const std::uint64_t list = page.summary.list;
    EXPECT_TRUE(page.session.editor().set_cell(list, 1, 2, "1500", true));
    // The constructor's analysis has already reported all 256 slots, so this one reports just the
    // difference from it. Without that earlier analysis the count below would be 256, not 1.
    Summary s = page.session.analyse();
    ASSERT_EQ(s.changed_slots.size(), 1u);
    EXPECT_EQ(s.changed_slots[0].first, 1u);
    EXPECT_EQ(s.changed_slots[0].second.view.reading.second_value, 1500);
    EXPECT_TRUE(s.unsaved);
    EXPECT_TRUE(s.can_undo);
    // A remark changes no slot.
    EXPECT_TRUE(page.session.editor().set_cell(list, 1, 3, "net", true));
    EXPECT_TRUE(page.session.analyse().changed_slots.empty());
    // A channel past 256 lengthens the image: every slot is told again.
    EXPECT_TRUE(page.session.editor().set_cell(list, 2, 0, "300", true));
    s = page.session.analyse();
    EXPECT_EQ(s.image_slots, 300u);
    EXPECT_EQ(s.changed_slots.size(), 300u);
    EXPECT_EQ(image_text(page.session),
              image_of("1 433125 145000\n2 433125 1500 net\n300 433125 145000\n"));
    // An edit of another list than the one open changes nothing.
    EXPECT_FALSE(page.session.editor().set_cell(list + 1, 0, 0, "5", true));
}

TEST(PageSession, TheImageNoteCountsTheChannelsPlacedNotTheSlots)
{
    struct Case {
        std::string list;
        std::string note;
    };
    // The cases cover none, one and several channels, for the wording. Channel 300 stretches the
    // image to 300 slots while the count of channels stays 2. Channel 0 is an error that places
    // nothing, so its list counts one channel and the note adds the error.
    const std::vector<Case> cases{
        {"", "No channels placed in the 256 slots."},
        {"1 433125 145000\n", "1 channel placed in the 256 slots."},
        {"1 433125 145000\n300 433125 145000\n", "2 channels placed in the 300 slots."},
        {"0 433125 145000\n2 216000 0\n",
         "1 channel placed in the 256 slots; the list has 1 error: the image is made all the "
         "same, as ztprog makes it."},
    };
    for (const Case& c : cases) {
        OpenedSession page(c.list);
        EXPECT_EQ(page.summary.image_note, c.note) << c.list;
    }
    // A new list, never opened from a file, must give the same note as the empty file in the first
    // case.
    PageSession fresh;
    fresh.new_list();
    EXPECT_EQ(fresh.analyse().image_note, "No channels placed in the 256 slots.");
}

TEST(PageSession, RowsInSightSayHowZtprogReadsThem)
{
    OpenedSession page("1 433125 145000\n1 433250 0 net\n\n5 1 2\n");
    const std::vector<RowView> rows = page.session.rows(0, 10);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].reading,
              "read as channel 1, first value 433125, second value 145000; a later line for the "
              "same channel replaces it");
    EXPECT_EQ(rows[1].reading,
              "read as channel 1, first value 433250, second value 0, remark \"net\"");
    EXPECT_EQ(rows[2].reading, "the list ends at this line: ztprog reads no line from here on");
    EXPECT_EQ(rows[3].reading, "not read: it stands behind the end of the list");
    EXPECT_EQ(rows[1].cells[3], "net");
    // This has to stop the test when there is no message, because the next line reads the first
    // element.
    ASSERT_FALSE(rows[1].messages.empty());
    EXPECT_EQ(rows[1].messages[0].finding.kind, FindingKind::channel_again);
    // A window that runs past the last row is cut to what is left: from row 3 of four, one row. A
    // start at the row count gives an empty window, not an error.
    EXPECT_EQ(page.session.rows(3, 10).size(), 1u);
    EXPECT_TRUE(page.session.rows(4, 10).empty());
    EXPECT_EQ(page.session.rows(0, 0).size(), 0u);
}

// A window of rows, of diagnostics or of echo lines asked from any start gives those from that
// start on, as many as asked and as there are: rows 10 3 of a list of 20 lines are its lines 11
// to 13. Each line here gives a note (its first value is not a whole number of steps) and an
// echo line of its own.
TEST(PageSession, GivesAWindowFromWhereverItStarts)
{
    std::string list;
    for (int line = 1; line <= 20; ++line) {
        list += std::to_string(line) + " " + std::to_string(216001 + 125 * line) + " 0\n";
    }
    OpenedSession page(list);
    // Reduces a window of rows to the channel cells, which are enough to identify the rows. The
    // session is captured by reference, so `page` must outlive the lambda.
    const auto channels = [&page](std::size_t first, std::size_t count) {
        std::vector<std::string> found;
        for (const RowView& row : page.session.rows(first, count)) {
            found.push_back(row.cells[0]);
        }
        return found;
    };
    EXPECT_EQ(channels(10, 3), (std::vector<std::string>{"11", "12", "13"}));
    EXPECT_EQ(channels(18, 5), (std::vector<std::string>{"19", "20"}));
    EXPECT_EQ(channels(19, 1), (std::vector<std::string>{"20"}));
    EXPECT_TRUE(channels(20, 3).empty());
    EXPECT_TRUE(channels(25, 3).empty());
    // The largest possible count guards against working out the end as first + count: 10 plus that
    // maximum wraps round to 9. The right answer is the 20 - 10 = 10 rows left.
    EXPECT_EQ(channels(10, std::numeric_limits<std::size_t>::max()).size(), 10u);

    ASSERT_EQ(page.summary.diagnostics, 20u);
    const auto lines_of = [](const std::vector<Diagnostic>& shown) {
        std::vector<std::uint64_t> lines;
        for (const Diagnostic& diagnostic : shown) {
            lines.push_back(diagnostic.finding.line);
        }
        return lines;
    };
    EXPECT_EQ(lines_of(page.session.diagnostics(10, 3)), (std::vector<std::uint64_t>{11, 12, 13}));
    EXPECT_EQ(lines_of(page.session.diagnostics(18, 5)), (std::vector<std::uint64_t>{19, 20}));
    EXPECT_TRUE(page.session.diagnostics(20, 3).empty());

    const std::string console = convert_in_memory(std::string_view(list), models.front())->console;
    std::vector<std::string> echo;
    // Splits the echo without the session's help. The text must end in an LF: the last step then
    // lands exactly on console.size() and the loop ends.
    for (std::size_t at = 0; at < console.size(); at = console.find('\n', at) + 1) {
        echo.push_back(console.substr(at, console.find('\n', at) - at));
    }
    EXPECT_EQ(page.session.console(10, 3),
              (std::vector<std::string>{echo[10], echo[11], echo[12]}));
    // Starts on the last line and asks for five: one comes back. One place further on, the window
    // is empty.
    EXPECT_EQ(page.session.console(echo.size() - 1, 5), std::vector<std::string>{echo.back()});
    EXPECT_TRUE(page.session.console(echo.size(), 3).empty());
}

// Rows asked for before the list is analysed have no flags yet: there is no analysis to hold
// them. A row added since the last analysis is drawn with its cells, and its flags are those the
// analysis gives a row behind its end.
TEST(PageSession, RowsNotYetAnalysedHaveNoFlags)
{
    PageSession session;
    session.open_list("1 433125 145000\n2 5\n", "ZT310.prg", false);
    // Asked for on purpose before analyse(): the cells come from the list itself, so both rows are
    // there, while the flags have to wait for the analysis.
    const std::vector<RowView> before = session.rows(0, 10);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[1].flags, 0);
    const Summary summary = session.analyse();
    ASSERT_EQ(session.rows(1, 1).size(), 1u);
    EXPECT_NE(session.rows(1, 1)[0].flags, 0); // the line that ends the list, an error on it
    // Row 2 is just behind the two rows present, so the pasted line is appended. There is
    // deliberately no analyse() before the next call, which makes this a row that the last
    // analysis has not seen.
    EXPECT_TRUE(session.editor().paste_rows(summary.list, 2, "3\t216000\t0\n"));
    const std::vector<RowView> added = session.rows(2, 1);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].cells[0], "3");
    EXPECT_EQ(added[0].flags, row_flag::unread);
}

TEST(PageSession, TheNextProblemGoesRoundToTheFirst)
{
    OpenedSession page("1 433125 145000\n1 433250 0\n2 1 2\n3 216000 0\n2 433125 0\n");
    std::vector<std::uint64_t> lines;
    for (const Diagnostic& d : page.session.diagnostics(0, 100)) {
        lines.push_back(d.finding.line);
    }
    // upper_bound needs sorted input, and the order in which diagnostics come is not taken for
    // granted here.
    std::sort(lines.begin(), lines.end());
    // With fewer than two problems, going on to the next and going round to the first would give
    // the same answer.
    ASSERT_GE(lines.size(), 2u);
    for (std::size_t row = 0; row < 7; ++row) {
        const auto next = std::upper_bound(lines.begin(), lines.end(), row + 1);
        const std::optional<Diagnostic> problem = page.session.problem_after(row);
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->finding.line, next == lines.end() ? lines.front() : *next) << row;
    }
    // Where there is no problem at all, going round must end in an empty result and not in an
    // endless search.
    OpenedSession clean("1 433125 145000\n");
    EXPECT_FALSE(clean.session.problem_after(0));
}

TEST(PageSession, ANewListTellsNothingUntilItIsTypedIn)
{
    PageSession session;
    const Outcome outcome = session.new_list();
    EXPECT_EQ(outcome.status, "A new, empty list.");
    const Summary s = session.analyse();
    // The counts are an empty text, not a row of zeros, so an untouched new list shows no figures.
    EXPECT_EQ(s.counts, "");
    EXPECT_EQ(s.diagnostics, 0u);
    EXPECT_FALSE(session.problem_after(0));
}

TEST(PageSession, ReplacingAListWithChangesSaysUndoBringsItBack)
{
    OpenedSession page("1 433125 145000\n");
    // This edit is what gives the list changes not yet downloaded; without it the replacement
    // would go unmentioned.
    page.session.editor().set_cell(page.summary.list, 0, 1, "216000", true);
    page.session.analyse();
    const Outcome outcome = page.session.open_list("2 216000 0\n", "other.prg", false);
    EXPECT_EQ(outcome.replaced_changes, true);
    EXPECT_EQ(outcome.status, "Opened other.prg: 1 line. The list it replaced had changes not "
                              "downloaded: Undo (Ctrl+Z) brings it back.");
    page.session.analyse();
    // Opening a list is itself a step in the undo history. One undo takes back the opening alone,
    // so the list returns with its edit, 216000, and not as it was first opened.
    EXPECT_TRUE(page.session.undo().changed);
    page.session.analyse();
    EXPECT_EQ(page.session.list_text(), "1 216000 145000\n");
    EXPECT_TRUE(page.session.redo().changed);
    // The redo before this used up the one step there was. Another is answered with a status text
    // and leaves the list as it is.
    EXPECT_EQ(page.session.redo().status, "Nothing to redo.");
    EXPECT_EQ(page.session.list_text(), "2 216000 0\n");
}

TEST(PageSession, FilesThatAreNoListAreRefusedAndTheListStays)
{
    OpenedSession page("1 433125 145000\n");
    // The length 4 is needed: built from the literal alone, the string would end at the leading
    // zero byte and be empty, and an empty text opens as a list.
    const Outcome outcome = page.session.open_list(std::string("\0\1\2\3", 4), "x.png", false);
    EXPECT_FALSE(outcome.changed);
    ASSERT_TRUE(outcome.refused);
    EXPECT_NE(outcome.refused->find("x.png"), std::string::npos);
    EXPECT_EQ(page.session.list_text(), "1 433125 145000\n");
}

// An image dropped where a list goes opens as the first image; chosen as a list, it is refused.
TEST(PageSession, AnImageDroppedOnTheListOpensAsTheFirstImage)
{
    PageSession session;
    const std::string image = image_of("1 433125 145000\n");
    EXPECT_FALSE(session.open_list(image, "old.bin", true).refused);
    // The image was put in the place of the first image, so it can be turned into a list at once,
    // and the list read from it matches the line it was made from.
    session.edit_image_as_list();
    session.analyse();
    EXPECT_EQ(session.list_text(), "1 433125 145000\n");
    EXPECT_TRUE(session.open_list(image, "old.bin", false).refused);
}

// With two images open, the first is the one edited as the list, and its name the one that
// the listing's complaints give.
TEST(PageSession, EditAsListTakesTheFirstOfTwoImages)
{
    PageSession session;
    std::string old_image = image_of("1 433125 145000\n");
    // An image of 4096 bytes with 256 slots has 16 bytes to a slot, so this zeroes bytes 32 to 47.
    // The zeroed slot draws a complaint, which the test needs to see whose name is in it, and
    // gives no line in the list.
    old_image.replace(2 * slot_size, slot_size, std::string(slot_size, '\0')); // channel 3
    session.open_image(0, old_image, "old.bin");
    session.open_image(1, image_of("2 216000 0\n"), "new.bin");
    const Outcome outcome = session.edit_image_as_list();
    ASSERT_TRUE(outcome.complaints);
    EXPECT_NE(outcome.complaints->find("old.bin"), std::string::npos) << *outcome.complaints;
    EXPECT_EQ(outcome.complaints->find("new.bin"), std::string::npos) << *outcome.complaints;
    session.analyse();
    EXPECT_EQ(session.list_text(), "1 433125 145000\n");
}

// A table opened over a list with changes says so as a list does.
TEST(PageSession, ReplacingAListWithChangesByATableSaysUndoBringsItBack)
{
    OpenedSession page("1 433125 145000\n");
    page.session.editor().set_cell(page.summary.list, 0, 1, "216000", true);
    page.session.analyse();
    // The text is recognised as a table even though the last argument is false, as it is for a
    // list.
    const Outcome outcome = page.session.open_list("2;216000;0\n", "plan.csv", false);
    EXPECT_EQ(outcome.replaced_changes, true);
    // Just the ending is compared, since the status for a table starts with different words from
    // that for a list.
    EXPECT_TRUE(outcome.status.ends_with("Undo (Ctrl+Z) brings it back.")) << outcome.status;
    OpenedSession unchanged("1 433125 145000\n");
    EXPECT_EQ(unchanged.session.open_list("2;216000;0\n", "plan.csv", false).replaced_changes,
              false);
}

TEST(PageSession, ATableOpensAsAListAndSaysItsForm)
{
    PageSession session;
    const Outcome outcome = session.open_list(
        "channel;first value;second value;remark\n1;433125;145000;net\n", "plan.csv", false);
    EXPECT_EQ(outcome.separator, "semicolon");
    EXPECT_TRUE(outcome.header);
    EXPECT_EQ(outcome.status,
              "Opened plan.csv as a table (semicolon separated, with a header row): 1 line.");
    session.analyse();
    EXPECT_EQ(session.list_text(), "1 433125 145000 net\n");
    // The table text ends its line with CR LF, while list_text() uses LF alone.
    EXPECT_EQ(session.table_text("tab", false), "1\t433125\t145000\tnet\r\n");
}

TEST(PageSession, AHeaderInWordsOfItsOwnCanBeTakenAsALineWhileItsListIsOpen)
{
    PageSession session;
    const std::string table = "Kanal;Frequenz 1;Frequenz 2\n1;433125;145000\n";
    const Outcome headed = session.open_list(table, "plan.csv", false);
    EXPECT_TRUE(headed.header);
    EXPECT_EQ(headed.header_taken, header_taken(table_of_csv(table)));
    EXPECT_NE(headed.header_taken, "");
    EXPECT_EQ(headed.status,
              "Opened plan.csv as a table (semicolon separated, with a header row): 1 line.");
    session.analyse();
    // Takes the same table again with its first row as data, so the status now counts 2 lines. It
    // works as long as the list made from that table is the one open.
    const Outcome taken = session.header_as_line();
    EXPECT_TRUE(taken.changed);
    EXPECT_FALSE(taken.header);
    EXPECT_EQ(taken.header_taken, "");
    EXPECT_EQ(taken.status,
              "Opened plan.csv as a table (semicolon separated, without a header row): 2 lines.");
    EXPECT_EQ(session.analyse().rows, 2u);
    // The first line now holds the header's words. The check skips past its LF and compares what
    // follows.
    EXPECT_EQ(session.list_text().substr(session.list_text().find('\n') + 1), "1 433125 145000\n");
    // Taken as a line, the row is no header to take again; nor is one of a list no longer open.
    const std::string refused =
        "The list opened from that table is no longer open: open the table again.";
    EXPECT_EQ(session.header_as_line().refused, refused);
    session.open_list(table, "plan.csv", false);
    // Opening another list ends the offer: the header belongs to the list made from its table, not
    // to the session. The refusal then leaves the new, empty list alone.
    session.new_list();
    EXPECT_EQ(session.header_as_line().refused, refused);
    EXPECT_EQ(session.list_text(), "");
    // A header in the usual words is no header in words of its own.
    const Outcome usual =
        session.open_list("channel;first value;second value\n1;433125;145000\n", "b.csv", false);
    EXPECT_EQ(usual.header_taken, "");
    EXPECT_EQ(session.header_as_line().refused, refused);
}

TEST(PageSession, TheSummaryGivesTheImagesSumsAsZtimageSumDoes)
{
    PageSession blank;
    blank.new_list();
    // A blank image is 4096 bytes of FF hex. They add up to FF000 hex, of which the low 16 bits
    // are the F000 printed here.
    EXPECT_EQ(blank.analyse().image_sums, "length: 4096 bytes\nsum: F000\ncrc32: F154670A\n");
    const std::string list = "1 433125 145000\n7 216000 0\n";
    OpenedSession page(list);
    const std::string image = image_of(list);
    // The expected sums are taken from image_of(list) and not from the session's image, so a wrong
    // image in the session would show up here too.
    EXPECT_EQ(
        page.summary.image_sums,
        sums_text(sums_of({reinterpret_cast<const std::uint8_t*>(image.data()), image.size()})));
    EXPECT_NE(page.summary.image_sums, blank.analyse().image_sums);
}

TEST(PageSession, TheCardIsOfTheListAsItStandsWithItsNames)
{
    OpenedSession page("1 433125 145000 club\n7 216000 0\n7 216125 0\n");
    PageCard card = page.session.card();
    EXPECT_EQ(card.model, "ZT310");
    EXPECT_EQ(card.list_name, "ZT310.prg");
    EXPECT_EQ(card.image_file, "ZT310.bin");
    EXPECT_EQ(card.counts, page.summary.counts);
    ASSERT_EQ(card.card.rows.size(), 2u);
    EXPECT_EQ(card.card.rows[0].remark, "club");
    EXPECT_EQ(card.card.rows[1].reading, (RecordReading{216125, 0}));
    EXPECT_EQ(card.card.rows[1].line, 3u);
    EXPECT_EQ(card.card.rows[1].replaced, 1u);
    const ImageSums sums = sums_of(page.session.image());
    EXPECT_EQ(card.card.crc32, sums.crc32);
    EXPECT_EQ(card.card.sum, sums.sum);
    // An edit analysed is on the card at once.
    page.session.editor().set_cell(page.summary.list, 0, 3, "bench", true);
    page.session.analyse();
    card = page.session.card();
    EXPECT_EQ(card.card.rows[0].remark, "bench");
    // A session asked for its card before any analysis analyses first; a list not yet typed in
    // has no counts to print.
    PageSession fresh;
    // No list was opened and nothing analysed, yet the card describes a full blank image: 4096
    // bytes with the same CRC as the blank session in the test before.
    card = fresh.card();
    EXPECT_TRUE(card.card.rows.empty());
    EXPECT_EQ(card.card.image_size, 4096u);
    EXPECT_EQ(card.card.crc32, 0xF154670Au);
    EXPECT_EQ(card.counts, "");
}

TEST(PageSession, SortingSaysWhatItSortedAndTheChannelsGivenTwice)
{
    OpenedSession page("3 433125 0\n1 433125 0\n3 216000 0\n2 1 0\n5 433125 0\n5 1 0\n");
    // The order becomes 1, 2, 3, 3, 5, 5. Lines of one channel must keep their order, since the
    // later one gives the slot: channel 3 stays at 216000. Swapping the two would change the
    // image.
    const SortOutcome sort = page.session.sort_by_channel();
    EXPECT_TRUE(sort.changed);
    EXPECT_EQ(sort.sorted, 6u);
    EXPECT_EQ(sort.repeated, (std::vector<std::int64_t>{3, 5}));
    EXPECT_EQ(sort.status, "Sorted the 6 lines that ztprog reads by channel; the echo follows the "
                           "new order. Channels 3, 5 stand on more than one line: those lines "
                           "keep their order, so the later one still gives the slot. Undo puts "
                           "the order back.");
    // A single repeated channel needs the singular, "Channel 2 stands"; the search starts with a
    // space so that it matches the start of that sentence.
    OpenedSession one("2 1 0\n1 1 0\n2 5 0\n");
    EXPECT_NE(one.session.sort_by_channel().status.find(" Channel 2 stands on more than one line"),
              std::string::npos);
    OpenedSession short_list("1 433125 0\n");
    EXPECT_EQ(short_list.session.sort_by_channel().status,
              "Nothing to sort: the list has fewer than two lines that ztprog reads.");
}

TEST(PageSession, CopyingSaysWhatItCopied)
{
    OpenedSession page("1 433125 0\n2 433125 0 net\n3 433125 0\n");
    const PageSession::CopiedRows one = page.session.tab_separated(1, 1);
    EXPECT_EQ(one.text, "2\t433125\t0\tnet\n");
    EXPECT_EQ(one.status, "Copied 1 line, its cells separated by tabs.");
    // A count beyond the end is cut to the rows present: 100 asked for, 3 copied, and the status
    // names the number copied.
    EXPECT_EQ(page.session.tab_separated(0, 100).status,
              "Copied 3 lines, their cells separated by tabs.");
}

// Lines move as many as asked, from where asked, to stand where asked; in the list open only.
TEST(PageSession, MovesTheLinesAskedForToWhereTheyAreAsked)
{
    OpenedSession page("1 433125 0\n2 433125 0\n3 433125 0\n4 433125 0\n5 433125 0\n");
    ListEditor& editor = page.session.editor();
    const std::uint64_t list = page.summary.list;
    // The arguments after the list are the first row, the number of rows and the new place,
    // counted from 0. list_text() shows the move without an analyse() in between.
    EXPECT_TRUE(editor.move_rows(list, 3, 1, 0));
    EXPECT_EQ(page.session.list_text(),
              "4 433125 0\n1 433125 0\n2 433125 0\n3 433125 0\n5 433125 0\n");
    // The new place is counted in the list after the move. With channels 4 and 1 lifted out, 2, 3,
    // 5 remain, and place 3 is behind 5. Counted in the old order, they would have landed before
    // channel 3.
    EXPECT_TRUE(editor.move_rows(list, 0, 2, 3));
    EXPECT_EQ(page.session.list_text(),
              "2 433125 0\n3 433125 0\n5 433125 0\n4 433125 0\n1 433125 0\n");
    EXPECT_FALSE(editor.move_rows(list + 1, 0, 1, 2));
    // Unlike a window of rows, a move that reaches past the end is refused whole and not cut to
    // fit.
    EXPECT_FALSE(editor.move_rows(list, 4, 2, 0)); // no row 6 to move
}

TEST(PageSession, ImagesAreNamedAndTheDiffSaysItsDirection)
{
    PageSession session;
    const std::string a = image_of("1 433125 145000\n7 216000 0\n");
    const std::string b = image_of("1 433125 145000\n7 216125 0\n");
    const Outcome opened = session.open_image(0, a, "old.bin");
    EXPECT_TRUE(opened.image);
    EXPECT_EQ(opened.status, "Opened old.bin as an image.");
    std::optional<ImageReport> report = session.image_report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->names, "old.bin.");
    EXPECT_FALSE(report->compare);
    ASSERT_EQ(report->slots.size(), 256u);
    // A slot read from an image has no line behind it, so the text lacks the "from line" part that
    // slots of a list have.
    EXPECT_EQ(report->slots[6].text, "Channel 7: first value 216000, second value 0");
    session.open_image(1, b, "new.bin");
    // The report is a snapshot, so it has to be asked for again once the second image is open.
    report = session.image_report();
    ASSERT_TRUE(report && report->compare);
    EXPECT_EQ(report->names, "A: old.bin (opened), B: new.bin (compared with it).");
    EXPECT_EQ(report->compare->heading, "ztimage diff old.bin new.bin");
    EXPECT_EQ(report->compare->direction,
              "Each line: what a slot holds in A (old.bin) -> what it holds in B (new.bin); "
              "\"absent\": that image is too short to hold the slot.");
    // Channels count from 1 here, while report->slots counts from 0: channel 7 is slots[6]. The
    // slot's text goes on showing the value of A, 216000.
    EXPECT_EQ(report->compare->channels, std::vector<std::size_t>{7});
    EXPECT_EQ(report->compare->verdict,
              "new.bin does not hold old.bin: 1 slot differs. Read back from the device, new.bin "
              "says the device does not hold the image: burn again and compare again.");
    EXPECT_TRUE(report->slots[6].differs);
    EXPECT_FALSE(report->slots[0].differs);
    EXPECT_EQ(report->slots[6].text, "Channel 7: first value 216000, second value 0; differs "
                                     "from the image it is compared with");
    // A blank image is no channel placed: edited as a list, it has no lines.
    PageSession blank;
    // FF bytes stand for blank slots, so they yield neither lines nor channels. The edit still
    // counts as a change, even though the resulting list is empty.
    blank.open_image(0, std::string(4096, '\xff'), "blank.bin");
    const Outcome edited = blank.edit_image_as_list();
    EXPECT_TRUE(edited.changed);
    EXPECT_EQ(blank.analyse().image_note, "No channels placed in the 256 slots.");
}

TEST(PageSession, EditAsListGivesTheImagesListAndItsImage)
{
    PageSession session;
    const std::string list = "1 433125 145000\n7 216000 0\n";
    session.open_image(0, image_of(list), "old.bin");
    const Outcome outcome = session.edit_image_as_list();
    EXPECT_EQ(outcome.status, "The image is now the list: 2 lines.");
    session.analyse();
    // Checks the whole way round: list to image, image to list, and the image of that list again,
    // which must match the first one byte for byte.
    EXPECT_EQ(image_text(session), image_of(list));
    PageSession none;
    // With no image open there is nothing to take, and the outcome reports no change.
    EXPECT_FALSE(none.edit_image_as_list().changed);
}

TEST(PageSession, SlotDescriptionsCountTheLinesTheyReplace)
{
    // The last two numbers are the line that gives the slot and how many earlier lines it
    // replaced. The values 1 and 2 cover the singular and the plural.
    const SlotView once{SlotKind::placed, {433125, 0}, 5, 1};
    const SlotView twice{SlotKind::placed, {433125, 0}, 9, 2};
    EXPECT_EQ(slot_description(0, once, false),
              "Channel 1: first value 433125, second value 0, from line 5, which replaces 1 "
              "earlier line");
    EXPECT_EQ(slot_description(1, twice, false),
              "Channel 2: first value 433125, second value 0, from line 9, which replaces 2 "
              "earlier lines");
    // A malformed slot has neither values nor a line to tell. The last argument, true, is what
    // adds the words about the difference.
    EXPECT_EQ(slot_description(2, {SlotKind::malformed, {}, 0, 0}, true),
              "Channel 3: malformed; differs from the image it is compared with");
}

} // namespace
} // namespace zt::web
