// The list that the browser page edits, with every change to it undoable: the document, its
// name, and the history of changes behind it and ahead of it.
//
// Every change is one step: an edit of rows (typing in a cell, adding, deleting, moving,
// pasting, sorting, filling down) or the whole list replaced (a file opened, a new list, an
// image edited as a list, a list restored). Keys typed in one cell, one after another, are one
// step. Each list the page opens gets a number of its own, and an edit names the list it was
// made in: an edit of another list than the one now open is refused, so keys typed while a file
// opens never land in the file opened.
#pragma once

#include "web/list_document.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zt::web {

// How much history the editor keeps: the oldest steps are let go beyond either bound.
struct HistoryBounds {
    std::size_t steps = 1000;
    std::size_t bytes = 64u << 20; // of the lists and rows the steps hold
};

class ListEditor {
public:
    explicit ListEditor(HistoryBounds bounds = {}) : bounds_(bounds) {}

    [[nodiscard]] const ListDocument& document() const { return list_; }
    // The opened file's name; empty for a list begun here.
    [[nodiscard]] const std::string& name() const { return name_; }
    // The number of the list now open; an edit names it.
    [[nodiscard]] std::uint64_t list_number() const { return number_; }

    // Replaces the whole list. `from_file`: the list is what a file holds, so it has no changes
    // that are not saved. Gives back whether the list it replaced had such changes.
    bool replace(std::string text, std::string_view name, bool from_file);
    // The same with the list made of rows of cells (a table opened), see assign_rows.
    bool replace_with_rows(const std::vector<RowCells>& rows, std::string_view name,
                           bool from_file);

    // Each edit of rows gives back false, and changes nothing, for another list than the one
    // open or rows that do not exist.
    bool set_cell(std::uint64_t list, std::size_t row, std::size_t cell, std::string_view text,
                  bool fresh);
    bool paste_rows(std::uint64_t list, std::size_t at, std::string_view text);
    bool add_row(std::uint64_t list, std::size_t at);
    bool delete_rows(std::uint64_t list, std::size_t first, std::size_t count);
    bool move_rows(std::uint64_t list, std::size_t first, std::size_t count, std::size_t to);
    // Sorts the first `entries` rows (those read as entries) by channel, keeping the order of
    // rows of the same channel, so that the later of them still gives the channel's slot. Gives
    // back whether it sorted, and the channels that stand on more than one of those rows.
    bool sort_by_channel(std::uint64_t list, std::size_t entries,
                         std::vector<std::int64_t>& repeated);
    // Gives each row after `first`, up to first + count, the channel after the one before it,
    // counting on from the first row's channel cell as typed (65535 is followed by 65536, which
    // the reader cuts to channel 0). A fill that changes nothing, like typing a cell's own text
    // over it, is no step to undo.
    bool fill_down(std::uint64_t list, std::size_t first, std::size_t count);

    bool undo();
    bool redo();
    [[nodiscard]] bool can_undo() const { return !undo_.empty(); }
    [[nodiscard]] bool can_redo() const { return !redo_.empty(); }

    // The list as it stands now is saved (downloaded).
    void mark_saved() { saved_.push_back(version_); }
    // Whether the list differs from every file it was opened from or saved as: an undo back to
    // the list as it was opened, or last saved, has none, and neither has an empty list.
    [[nodiscard]] bool has_unsaved_changes() const;

private:
    struct WholeList {
        ListDocument list;
        std::string name;
        std::uint64_t number = 0;
    };
    struct Step {
        std::variant<RowsChange, WholeList> change; // what undoes (or redoes) the step
        std::uint64_t version = 0;                  // the list's version before the step
    };
    struct TypingPlace {
        std::size_t row = 0;
        std::size_t cell = 0;
        std::uint64_t version = 0; // the version the last key made
    };

    bool replace_document(ListDocument list, std::string_view name, bool from_file);
    [[nodiscard]] bool is_open(std::uint64_t list, std::size_t row) const;
    // Keeps `undo` as the newest step, and gives back true, unless the change left the list
    // as it was.
    bool record(std::variant<RowsChange, WholeList> undo);
    // Lets the oldest undo steps go until the history is within its bounds; the newest stays.
    void trim_history();
    // Applies `step`'s change and gives back the step that takes it back.
    Step take_back(Step step);
    // Takes the last step of `from` back, and keeps its undoing in `to`.
    bool step_over(std::vector<Step>& from, std::vector<Step>& to);
    // The line and typed cells of row `row` with `cell` made `text`.
    [[nodiscard]] std::pair<std::string, TypedCells> edited_row(std::size_t row, std::size_t cell,
                                                                std::string_view text) const;

    HistoryBounds bounds_;
    ListDocument list_;
    std::string name_;
    std::uint64_t number_ = 0;
    std::uint64_t lists_made_ = 0;
    std::uint64_t version_ = 0;
    std::uint64_t versions_made_ = 0;
    std::vector<std::uint64_t> saved_{0}; // the versions that a file holds
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    std::optional<TypingPlace> typing_;
    std::string typing_base_; // the row's line when typing in its cell began
    bool typing_base_valid_ = false;
};

} // namespace zt::web
