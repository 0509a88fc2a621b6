// A session of the browser page: the list being edited with its history, the model, what check
// and the conversion make of the list, and up to two opened images. The page's worker makes one
// request of it at a time (page_api.cpp turns each into a call and its answer into JSON); every
// answer is data, and every sentence the page shows about the list, the image, the slots, the
// sort and the diff is made here.
//
// The analysis is the list's as it was when analyse() last ran: the rows, the diagnostics, the
// echo lines and the problem after a row are taken from it. After every request that changes
// the list, the model or whether the list is saved, shown() analyses it again, and gives the
// summary with what is in sight. The requests themselves, one table of them, are
// web/page_operations.hpp's.
#pragma once

#include "convert/models.hpp"
#include "web/channel_card.hpp"
#include "web/list_analysis.hpp"
#include "web/list_editor.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zt::web {

inline constexpr std::size_t map_columns = 16;       // slots a row of the slot map shows
inline constexpr std::size_t narrow_map_columns = 8; // on a screen as narrow as a phone's

// The separators of a table, by the names the page gives them.
inline constexpr std::array<std::pair<char, std::string_view>, 3> separator_names{
    {{',', "comma"}, {';', "semicolon"}, {'\t', "tab"}}};

// What a request did. Only the fields that concern the request are set.
struct Outcome {
    bool changed = false;                  // the list (or the model) changed
    std::optional<bool> replaced_changes;  // a list replaced: it had changes not downloaded
    std::optional<std::string> separator;  // a table opened: its separator's name
    bool header = false;                   // ... and whether it had a header row
    std::string header_taken;              // ... and, for a header in words of its own, that
                                           // its row was taken as a header (else empty)
    std::optional<std::string> refused;    // a file not taken, and why
    bool image = false;                    // a file opened as an image
    std::optional<std::string> complaints; // an image edited as a list: what the listing says
    std::string status;                    // what the page says of it, or nothing
};

// The sort by channel: how many lines it sorted, the channels given on more than one of them,
// and what the page says of it.
struct SortOutcome {
    bool changed = false;
    std::uint64_t sorted = 0;
    std::vector<std::int64_t> repeated;
    std::string status;
};

// A slot of a map, and its description (its title on the map).
struct SlotLine {
    SlotView view;
    bool differs = false; // the compared image differs there
    std::string text;     // "Channel 3: first value 433125, second value 145000, from line 3"
};

// What the page shows of the list after a change: its counts, names and state, and the slots of
// the image that changed since the last summary (all of them when the image's length changed).
struct Summary {
    std::uint64_t list = 0; // the number of the list now open
    std::size_t rows = 0;
    std::uint64_t entries = 0;
    std::uint64_t errors = 0;
    std::string counts; // check's counts line; empty while there is nothing to check
    std::size_t diagnostics = 0;
    std::size_t console_lines = 0;
    std::string warning_text;
    std::string list_name;
    std::string_view model;
    std::string_view image_file;
    std::string_view list_file;
    std::string table_file;
    std::size_t image_slots = 0;
    std::string image_note; // beside the image's download: its channels, the list's errors
    std::string image_sums; // the image's sums, as `ztimage sum` gives them
    bool crlf = false;
    bool can_undo = false;
    bool can_redo = false;
    bool unsaved = false;
    std::vector<std::pair<std::size_t, SlotLine>> changed_slots; // (index, slot)
};

// A row in sight: its cells, what is wrong in each, how the reader takes it, and its
// diagnostics.
struct RowView {
    RowCells cells;
    std::array<std::string, cell_count> problems;
    std::uint8_t flags = 0; // row_flag
    std::string reading;    // how ztprog reads it, in words
    std::vector<Diagnostic> messages;
};

// The opened image, `ztimage show` of it, and `ztimage diff` of it and the compared one.
struct ImageReport {
    struct Comparison {
        std::string name;
        std::string diff;
        std::string verdict;               // what the comparison tells, in one sentence
        std::vector<std::size_t> channels; // the slots that differ, in slot order
        std::string heading;               // "ztimage diff A B"
        std::string direction;             // how to read each line of the diff
    };
    std::string name;
    std::size_t size = 0;
    std::string show;
    std::string names; // which image is which
    std::optional<Comparison> compare;
    std::vector<SlotLine> slots;
};

// The rows, the diagnostics and the echo lines in sight: the first of each, and how many.
struct InSight {
    std::size_t first_row = 0;
    std::size_t rows = 0;
    std::size_t first_diagnostic = 0;
    std::size_t diagnostics = 0;
    std::size_t first_console_line = 0;
    std::size_t console_lines = 0;
};

// What the page is shown after a request: the summary, when it changed the list, and what is in
// sight.
struct Shown {
    std::optional<Summary> summary;
    std::vector<RowView> rows;
    std::vector<Diagnostic> diagnostics;
    std::vector<std::string> console;
};

// The channel card of the list as it stands, with the names it is printed under.
struct PageCard {
    ChannelCard card;
    std::string_view model;
    std::string list_name;
    std::string_view image_file;
    std::string counts; // check's counts line; empty while there is nothing to check
};

class PageSession {
public:
    // An unknown name is the first model.
    Outcome set_model(std::string_view name);

    // A file given as a list: a list (or a table, by its name), an image when it was dropped and
    // is one, or refused.
    Outcome open_list(std::string_view bytes, std::string_view name, bool dropped);
    // Opens a table as the list; with `find_header` false its first row is a line.
    Outcome open_table(std::string_view bytes, std::string_view name, bool find_header);
    // Opens the table whose first row was taken as a header in words of its own again, that
    // row a line, while the list opened from it is open.
    Outcome header_as_line();
    Outcome restore_list(std::string_view bytes, std::string_view name);
    Outcome new_list();
    Outcome edit_image_as_list();

    SortOutcome sort_by_channel();
    Outcome undo();
    Outcome redo();
    Outcome mark_saved();

    // Brings the analysis to the list as it stands (reading again only the rows changed since
    // the last analysis) and sums it up.
    Summary analyse();
    // What the page is shown after a request: when the request changed the list, the model or
    // whether the list is saved (`changed`), the list analysed and summed up; and the rows, the
    // diagnostics and the echo lines in sight.
    Shown shown(bool changed, const InSight& sight);
    std::vector<RowView> rows(std::size_t first, std::size_t count) const;
    std::vector<Diagnostic> diagnostics(std::size_t first, std::size_t count) const;
    std::vector<std::string> console(std::size_t first, std::size_t count) const;
    // The first diagnostic on a line after row `row` (counted from 0), or the first of all when
    // none follows; nothing for a list without any.
    std::optional<Diagnostic> problem_after(std::size_t row) const;

    // The rows [first, first + count) as lines of cells separated by TABs, and what the page
    // says when it has copied them.
    struct CopiedRows {
        std::string text;
        std::string status;
    };
    CopiedRows tab_separated(std::size_t first, std::size_t count) const;
    [[nodiscard]] const std::string& list_text() const { return editor_.document().text(); }
    // The list as a table, with the separator of that name (a comma for an unknown one).
    std::string table_text(std::string_view separator, bool header) const;
    [[nodiscard]] std::span<const std::uint8_t> image() const;
    // The channel card (see web/channel_card.hpp); analyses the list when it was not yet.
    PageCard card();

    // A file given as image `which` (0 the one opened, 1 the one compared with it).
    Outcome open_image(std::size_t which, std::string_view bytes, std::string_view name);
    std::optional<ImageReport> image_report() const;

    // The list and its history. The edits of its rows are the editor's own (each refused,
    // changing nothing, for another list than the one open); shown() analyses after them.
    [[nodiscard]] const ListEditor& editor() const { return editor_; }
    ListEditor& editor() { return editor_; }

private:
    struct OpenedImage {
        std::string name;
        std::string bytes;
    };

    [[nodiscard]] std::string list_name() const;
    Outcome replaced(bool had_changes) const;

    ListEditor editor_;
    Model model_ = models.front();
    std::unique_ptr<ListAnalysis> analysis_;
    bool quiet_ = false;               // the diagnostics are not shown
    std::vector<SlotView> slots_sent_; // the slot map as the last summary left it
    std::array<std::optional<OpenedImage>, 2> images_;
    std::uint64_t headed_list_ = 0; // the list opened from a table with a header of its own
    std::string headed_table_;      // that table's bytes, and its name
    std::string headed_name_;
};

// What the page says when no diagnostic is left to go to.
inline constexpr std::string_view no_problems_status = "No problems: check finds nothing to tell.";

// The name of a separator, and the separator of a name (a comma for an unknown one).
std::string_view separator_name(char separator);
char separator_named(std::string_view name);

// A slot's description: "Channel 3: first value 433125, second value 145000, from line 3", or
// "Channel 4: blank", with the lines it replaces and whether the compared image differs there.
std::string slot_description(std::size_t index, const SlotView& slot, bool differs);

// The note beside the image's download: the channels placed in the slots, and the list's
// errors. "No channels placed in the 256 slots."
std::string image_note(std::size_t placed, std::size_t slots, std::uint64_t errors);

} // namespace zt::web
