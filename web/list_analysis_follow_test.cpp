// The analysis kept from one change to the next: each row read alone reads as within the list,
// and after any edit the kept analysis is the one made afresh, and what check and the
// conversion make of the whole text.
#include "web/list_analysis.hpp"

#include "convert/conversion.hpp"
#include "inspect/check.hpp"
#include "inspect/text.hpp"
#include "platform/buffered_writer.hpp"
#include "platform/byte_stream.hpp"
#include "web/list_editor.hpp"
#include "web/page_session.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zt::web {
namespace {

// Lines of every shape the reader knows.
const std::vector<std::string> line_shapes{
    "1 433125 145000",
    "2 433250 0 club net",
    "3 433375 -145000",
    "1 433500 0",
    "7\t433125\v0\f remark",
    "0 433125 0",
    "3000 433125 0",
    "-5 433125 0",
    "65537 433125 0",
    "300 433125 0",
    "9 99999999999 4294967296",
    "4 433126 145001",
    "5 433125 145000abc",
    "6 -+433125 -0",
    "",
    "   ",
    "x y z",
    "8 433125",
    "8",
    "- 1 2",
    "1\r2 433125 0",
    "2 433125 0\r",
    "3 433125 0 remark\r with a CR",
    "4 433125 0\r\r",
    "5 433125 0 \x1a rest of it",
    "\x1a",
    "6 43\x1a"
    "3125 0",
    "7 433125 0\x1a",
    "9 433125 0 " + std::string(150, 'r'),
    std::string(120, ' ') + "10 433125 0",
    "11 433125 " + std::string(90, '0') + "1",
    std::string("12 433125 0 nul \0 in remark", 27),
    "\xEF\xBB\xBF"
    "1 433125 0",
    "\xFF\xFE"
    "1\0 \0",
};

std::string random_line(std::mt19937& random, std::size_t plain_entries = 12)
{
    // Plain entries `plain_entries` times in as many more than there are shapes, so that the
    // list often runs on past a few lines.
    std::uniform_int_distribution<std::size_t> pick(0, line_shapes.size() + plain_entries);
    const std::size_t i = pick(random);
    if (i < line_shapes.size()) {
        return line_shapes[i];
    }
    std::uniform_int_distribution<int> channel(1, 12);
    return std::to_string(channel(random)) + " 433" + std::to_string(channel(random) * 125) + " 0";
}

std::string random_list(std::mt19937& random)
{
    std::uniform_int_distribution<int> lines(0, 24);
    const bool crlf = random() % 4 == 0;
    const std::size_t plain_entries = random() % 2 == 0 ? 12 : 200;
    std::string text;
    const int count = lines(random);
    for (int i = 0; i < count; ++i) {
        text += random_line(random, plain_entries);
        text += crlf ? "\r\n" : "\n";
    }
    if (!text.empty() && random() % 3 == 0) { // a last line without its line end
        text.erase(text.find_last_not_of("\r\n") + 1);
    }
    return text;
}

// What check and the conversion make of the whole text, straight from them.
struct WholeReading {
    std::vector<std::string> diagnostics;
    std::string counts;
    std::unique_ptr<Conversion> conversion;
};

WholeReading whole_reading(const std::string& text, std::string_view name, const Model& model)
{
    WholeReading whole;
    MemorySource source(text);
    const CheckOutcome outcome = check_list(source, [&](const Finding& finding) {
        StringWriter line;
        write_finding(line.writer(), name, finding);
        std::string printed = line.take();
        printed.pop_back();
        whole.diagnostics.push_back(printed);
    });
    StringWriter counts;
    write_check_counts(counts.writer(), outcome.counts);
    whole.counts = counts.take();
    whole.counts.pop_back();
    whole.conversion = convert_in_memory(std::string_view(text), model);
    return whole;
}

std::string bytes_text(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Everything the page is told of the list, from a session that has just analysed it, with the
// slot map as the summaries since the first have left it.
struct Told {
    Summary summary;
    std::vector<SlotLine> slots;
    std::vector<RowView> rows;
    std::vector<Diagnostic> diagnostics;
    std::vector<std::string> console;
    std::string image;
    std::vector<std::optional<Diagnostic>> problems_after;
};

void take_slots(const Summary& summary, std::vector<SlotLine>& slots)
{
    slots.resize(summary.image_slots);
    for (const auto& [index, slot] : summary.changed_slots) {
        slots.at(index) = slot;
    }
}

Told told_by(PageSession& session, const Summary& summary, std::vector<SlotLine> slots)
{
    Told told{summary, std::move(slots), {}, {}, {}, {}, {}};
    told.rows = session.rows(0, summary.rows);
    told.diagnostics = session.diagnostics(0, summary.diagnostics);
    told.console = session.console(0, summary.console_lines);
    told.image = bytes_text(session.image());
    for (std::size_t row = 0; row <= summary.rows; ++row) {
        told.problems_after.push_back(session.problem_after(row));
    }
    return told;
}

void expect_same(const Told& kept, const Told& fresh, const std::string& context)
{
    SCOPED_TRACE(context);
    const Summary& a = kept.summary;
    const Summary& b = fresh.summary;
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.entries, b.entries);
    EXPECT_EQ(a.errors, b.errors);
    EXPECT_EQ(a.counts, b.counts);
    EXPECT_EQ(a.diagnostics, b.diagnostics);
    EXPECT_EQ(a.console_lines, b.console_lines);
    EXPECT_EQ(a.warning_text, b.warning_text);
    EXPECT_EQ(a.image_slots, b.image_slots);
    EXPECT_EQ(a.image_note, b.image_note);
    EXPECT_EQ(a.image_sums, b.image_sums);
    ASSERT_EQ(kept.slots.size(), fresh.slots.size());
    for (std::size_t i = 0; i < kept.slots.size(); ++i) {
        EXPECT_EQ(kept.slots[i].text, fresh.slots[i].text) << "slot " << i;
    }
    ASSERT_EQ(kept.rows.size(), fresh.rows.size());
    for (std::size_t i = 0; i < kept.rows.size(); ++i) {
        EXPECT_EQ(kept.rows[i].flags, fresh.rows[i].flags) << "row " << i;
        ASSERT_EQ(kept.rows[i].messages.size(), fresh.rows[i].messages.size()) << "row " << i;
        for (std::size_t m = 0; m < kept.rows[i].messages.size(); ++m) {
            EXPECT_EQ(kept.rows[i].messages[m].finding, fresh.rows[i].messages[m].finding);
            EXPECT_EQ(kept.rows[i].messages[m].text, fresh.rows[i].messages[m].text);
        }
    }
    for (std::size_t i = 1; i < kept.diagnostics.size(); ++i) { // "Next problem" counts on it
        EXPECT_LE(kept.diagnostics[i - 1].finding.line, kept.diagnostics[i].finding.line);
    }
    ASSERT_EQ(kept.diagnostics.size(), fresh.diagnostics.size());
    for (std::size_t i = 0; i < kept.diagnostics.size(); ++i) {
        EXPECT_EQ(kept.diagnostics[i].finding, fresh.diagnostics[i].finding);
        EXPECT_EQ(kept.diagnostics[i].text, fresh.diagnostics[i].text);
    }
    EXPECT_EQ(kept.console, fresh.console);
    EXPECT_EQ(kept.image, fresh.image);
    ASSERT_EQ(kept.problems_after.size(), fresh.problems_after.size());
    for (std::size_t i = 0; i < kept.problems_after.size(); ++i) {
        EXPECT_EQ(kept.problems_after[i].has_value(), fresh.problems_after[i].has_value());
        if (kept.problems_after[i] && fresh.problems_after[i]) {
            EXPECT_EQ(kept.problems_after[i]->text, fresh.problems_after[i]->text);
        }
    }
}

// What a session tells must be what check and the conversion make of the same text.
void expect_as_whole(const Told& told, const std::string& text, const Model& model,
                     const std::string& context)
{
    SCOPED_TRACE(context);
    const WholeReading whole = whole_reading(text, told.summary.list_name, model);
    if (!told.summary.counts.empty()) { // else a new list not yet typed in: nothing is told
        EXPECT_EQ(told.summary.counts, whole.counts);
        std::vector<std::string> lines;
        for (const Diagnostic& d : told.diagnostics) {
            lines.push_back(d.text);
        }
        EXPECT_EQ(lines, whole.diagnostics);
    }
    std::string console;
    for (const std::string& line : told.console) {
        console += line + '\n';
    }
    EXPECT_EQ(console, whole.conversion->console);
    EXPECT_EQ(told.summary.warning_text, whole.conversion->warnings);
    EXPECT_EQ(told.image, bytes_text(whole.conversion->image.bytes()));
    EXPECT_EQ(told.summary.entries, whole.conversion->end.programmed_count);
}

std::string random_cell(std::mt19937& random)
{
    static const std::vector<std::string> texts{"5",
                                                "433125",
                                                "145000",
                                                "",
                                                "x",
                                                "1\x1a"
                                                "",
                                                "12 13",
                                                "-+7",
                                                "70000",
                                                "0",
                                                "3000",
                                                "300",
                                                "433126",
                                                "abc\r",
                                                "1",
                                                "2",
                                                "433250x",
                                                "-1"};
    return texts[random() % texts.size()];
}

// A number typed into an entry's cell, mostly one that keeps it an entry.
void random_number_edit(PageSession& session, std::mt19937& random, std::string& what)
{
    static const std::vector<std::string> channels{"1", "2",   "3",    "4", "5",    "6",
                                                   "7", "300", "2048", "0", "3000", "65537"};
    static const std::vector<std::string> values{"433125", "433126", "145000", "-1", "9x"};
    const std::size_t rows = session.editor().document().row_count();
    const std::size_t row = rows == 0 ? 0 : random() % rows;
    const std::size_t cell = random() % 3 == 0 ? 1 + random() % 2 : 0;
    const std::string& text =
        cell == 0 ? channels[random() % channels.size()] : values[random() % values.size()];
    what = "set_cell " + std::to_string(row) + " " + std::to_string(cell) + " " + text;
    session.editor().set_cell(session.editor().list_number(), row, cell, text, random() % 2 == 0);
}

// One random edit of the session's list, as the page makes it.
void random_edit(PageSession& session, std::mt19937& random, std::string& what)
{
    const std::uint64_t list = session.editor().list_number();
    const std::size_t rows = session.editor().document().row_count();
    const auto row = [&](std::size_t more) {
        return rows + more == 0 ? 0 : static_cast<std::size_t>(random() % (rows + more));
    };
    switch (random() % 14) {
    case 0:
    case 1:
    case 2:
    case 3: {
        // Among the first rows half the time, which are mostly entries.
        const std::size_t r =
            random() % 2 == 0 ? row(0) % 8 % std::max<std::size_t>(rows, 1) : row(0);
        const std::size_t cell = random() % cell_count;
        // A channel cell is mostly typed another channel with a slot, as in a list being made.
        const std::string text = cell == 0 && random() % 3 != 0 ? std::to_string(1 + random() % 12)
                                                                : random_cell(random);
        what = "set_cell " + std::to_string(r) + " " + std::to_string(cell);
        session.editor().set_cell(list, r, cell, text, random() % 3 == 0);
        break;
    }
    case 4: {
        std::string text;
        const std::size_t lines = 1 + random() % 3;
        for (std::size_t i = 0; i < lines; ++i) {
            text += random() % 2 == 0 ? random_line(random) : "9\t433125\t0\tpasted";
            text += '\n';
        }
        const std::size_t at = row(1);
        what = "paste_rows " + std::to_string(at);
        session.editor().paste_rows(list, at, text);
        break;
    }
    case 5: {
        const std::size_t at = row(1);
        what = "add_row " + std::to_string(at);
        session.editor().add_row(list, at);
        break;
    }
    case 6: {
        const std::size_t first = row(0);
        const std::size_t count = 1 + random() % 3;
        what = "delete_rows " + std::to_string(first) + " " + std::to_string(count);
        session.editor().delete_rows(list, first, count);
        break;
    }
    case 7: {
        const std::size_t first = row(0);
        const std::size_t to = row(0);
        what = "move_rows " + std::to_string(first) + " " + std::to_string(to);
        session.editor().move_rows(list, first, 1 + random() % 2, to);
        break;
    }
    case 8: {
        const std::size_t first = row(0);
        what = "fill_down " + std::to_string(first);
        session.editor().fill_down(list, first, 2 + random() % 4);
        break;
    }
    case 9:
        what = "sort_by_channel";
        session.sort_by_channel();
        break;
    case 10:
        what = "undo";
        session.undo();
        break;
    case 11:
        what = "redo";
        session.redo();
        break;
    case 12:
        random_number_edit(session, random, what);
        break;
    default:
        what = "set_model";
        session.set_model(random() % 2 == 0 ? "ZT310" : "ZT870");
        break;
    }
}

TEST(ListAnalysis, KeptFromEditToEditIsTheAnalysisMadeAfresh)
{
    // Lists of lines of every shape and edits of every kind, then lists of entries alone and
    // numbers typed into their cells, the channel given on the line changed among them.
    for (std::uint32_t seed = 1; seed <= 120; ++seed) {
        std::mt19937 random(seed);
        const bool entries_alone = seed > 80;
        PageSession session;
        if (seed % 5 == 0 && !entries_alone) {
            session.new_list();
        } else if (entries_alone) {
            std::string text;
            for (int i = 0; i < 30; ++i) {
                text += random_line(random, 1'000'000) + "\n";
            }
            session.open_list(text, "ZT310.prg", false);
        } else {
            session.open_list(random_list(random), "ZT310.prg", false);
        }
        std::string model = "ZT310";
        Summary summary = session.analyse();
        std::vector<SlotLine> slots;
        take_slots(summary, slots);
        for (int step = 0; step < 40; ++step) {
            std::string what;
            if (entries_alone) {
                random_number_edit(session, random, what);
            } else {
                random_edit(session, random, what);
            }
            summary = session.analyse();
            take_slots(summary, slots);
            model = std::string(summary.model);
            const Told kept = told_by(session, summary, slots);

            PageSession fresh;
            fresh.set_model(model);
            fresh.restore_list(session.list_text(), session.editor().name());
            const Summary fresh_summary = fresh.analyse();
            std::vector<SlotLine> fresh_slots;
            take_slots(fresh_summary, fresh_slots);
            const std::string context = "seed " + std::to_string(seed) + ", step " +
                                        std::to_string(step) + ": " + what + " of\n" +
                                        session.list_text();
            expect_same(kept, told_by(fresh, fresh_summary, fresh_slots), context);
            expect_as_whole(kept, session.list_text(), model_named(model).value(), context);
            if (testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

// A row read alone, through the same reader, reads as the same line does within the list: its
// entry, its record and check's findings of it, and whether the list ends there. Lists with lines
// longer than the reader's buffer, CRs, byte 26, a last line without LF and a first line in
// UTF-16 or with a byte-order mark, read with readers of several sizes.
TEST(ListAnalysis, ARowReadAloneReadsAsWithinTheList)
{
    std::vector<std::string> lists;
    for (const std::string& shape : line_shapes) {
        lists.push_back("1 433125 0\n" + shape + "\n2 433250 0\n");
        lists.push_back(shape + "\n3 433125 0");
        lists.push_back("1 433125 0\r\n" + shape);
    }
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{64}, std::size_t{65536}}) {
        for (const std::string& text : lists) {
            SCOPED_TRACE("buffer " + std::to_string(size) + ", list " + text);
            ListDocument list;
            list.assign(text);
            ChannelListReader whole(size);
            MemorySource source(text);
            whole.open(source);
            std::size_t row = 0;
            ChannelListReader alone_reader(size);
            while (const auto line = whole.next_entry()) {
                ASSERT_EQ(line->number, row + 1);
                const LineFindings alone = check_line(*line);
                const RowReading reading = read_row(alone_reader, list.row_bytes(row));
                EXPECT_TRUE(reading.entry);
                EXPECT_EQ(reading.record, encode_channel(line->entry));
                EXPECT_EQ(reading.check, alone);
                ++row;
            }
            const ListEnding& ending = whole.ending();
            const bool cut = ending.reason == ListEnd::ctrl_z && ending.ctrl_z_line == row;
            for (std::size_t r = 0; r < row; ++r) { // the list ends at a row only if it ends there
                EXPECT_EQ(read_row(alone_reader, list.row_bytes(r)).ends, cut && r + 1 == row) << r;
            }
            if (ending.line <= list.row_count() && !cut) {
                const RowReading reading = read_row(alone_reader, list.row_bytes(ending.line - 1));
                EXPECT_FALSE(reading.entry);
                EXPECT_TRUE(reading.ends);
            }
        }
    }
}

// What an edit costs: the rows read again, and whether the check is given every entry anew.
// Typing in a cell reads its row alone, and the check is told of that row alone; a paste reads
// the rows pasted, a move the rows from one place to the other, deleting none, nor does an undo
// of an insertion or a key behind the end, and each of those gives the check every entry again;
// a list opened is read up to where it ends.
TEST(ListAnalysis, AnEditReadsAgainOnlyTheRowsItChanged)
{
    ListEditor editor;
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += std::to_string(i % 300 + 1) + " 433125 0\n";
    }
    editor.replace(text + "\nnot read\nnor this\n", "ZT310.prg", true);
    ListAnalysis analysis;
    analysis.update(editor.document(), "ZT310.prg", "ZT310");
    EXPECT_EQ(analysis.rows_read(), 201u); // the entries and the blank line, not the rest
    const std::uint64_t list = editor.list_number();
    EXPECT_EQ(analysis.entries_taken(), 200u);
    const struct {
        const char* what;
        std::function<bool()> edit;
        std::uint64_t read;
        bool every_entry; // given to the check anew
    } edits[] = {
        {"a key in a cell", [&] { return editor.set_cell(list, 100, 2, "145000", false); }, 1,
         false},
        {"the next key", [&] { return editor.set_cell(list, 100, 2, "1450000", false); }, 1, false},
        {"a key in a channel", [&] { return editor.set_cell(list, 100, 0, "7", true); }, 1, false},
        {"a key in the last entry", [&] { return editor.set_cell(list, 199, 0, "0", true); }, 1,
         false},
        {"a key behind the end", [&] { return editor.set_cell(list, 202, 3, "x", true); }, 0, true},
        {"a row deleted", [&] { return editor.delete_rows(list, 20, 1); }, 0, true},
        {"rows moved", [&] { return editor.move_rows(list, 10, 2, 30); }, 22, true},
        {"two rows pasted", [&] { return editor.paste_rows(list, 5, "1 2 3\n4 5 6\n"); }, 2, true},
        {"a row added", [&] { return editor.add_row(list, 50); }, 1, true},
        {"undone", [&] { return editor.undo(); }, 0, true},
        {"the model", [] { return true; }, 0, false},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        ASSERT_TRUE(edit.edit());
        const std::uint64_t before = analysis.rows_read();
        const std::uint64_t taken = analysis.entries_taken();
        analysis.update(editor.document(), "ZT310.prg", "ZT870");
        EXPECT_EQ(analysis.rows_read() - before, edit.read);
        EXPECT_EQ(analysis.entries_taken() - taken, edit.every_entry ? analysis.entries : 0u);
        ListAnalysis fresh;
        fresh.update(editor.document(), "ZT310.prg", "ZT870");
        ASSERT_EQ(analysis.console_line_count(), fresh.console_line_count());
        for (std::size_t i = 0; i < fresh.console_line_count(); ++i) {
            EXPECT_EQ(analysis.console_line(i), fresh.console_line(i)) << i;
        }
    }
}

} // namespace
} // namespace zt::web
