// What the browser page shows of a list: everything ztprog and `ztimage check` make of it, from
// their own code, and where on the list each thing stands. One reading of the list feeds both:
// each row read by the same reader, its ListLine checked (ListCheck's parts) and converted
// (encode_channel; echo_record, warn_no_slot, warn_end, print_report), and the end of the list
// read once behind the last entry.
//
//   the diagnostics   check's findings, each tied to its row, with the line that
//                     `ztimage check` prints for it
//   the console       what ztprog prints after its prompt
//   the warnings      what ztprog writes to standard error (channels that have no slot, the
//                     line at which the list ends early)
//   the image         the bytes ztprog writes, from the same conversion
//   the rows          which rows the reader reads as entries, which one ends the list and which
//                     it never reads; which entries a later line for the same channel replaces
//   the slot map      every slot of the image, and the line whose record it holds
#pragma once

#include "channels/channel_list_reader.hpp"
#include "channels/channel_record.hpp"
#include "convert/models.hpp"
#include "image/image_file.hpp"
#include "image/image_slots.hpp"
#include "inspect/check.hpp"
#include "web/list_document.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zt::web {

// One finding of `ztimage check`, and its line as ztimage prints it:
// "NAME:LINE: SEVERITY: MESSAGE".
struct Diagnostic {
    Finding finding;
    std::string text;
};

// A row's flags: how the reader takes it, and the worst diagnostic on it.
namespace row_flag {
inline constexpr std::uint8_t entry = 0;      // read as an entry
inline constexpr std::uint8_t ending = 1;     // the line that ends the list, or holds the byte 26
inline constexpr std::uint8_t unread = 2;     // behind the end of the list: never read
inline constexpr std::uint8_t how_read = 3;   // the mask of the three above
inline constexpr std::uint8_t replaced = 4;   // an entry whose record a later line replaces
inline constexpr unsigned severity_shift = 4; // 1 + the worst Severity of its diagnostics, or 0
} // namespace row_flag

// The worst severity of a row's diagnostics, from its flags; nothing for a row without any.
std::optional<Severity> worst_severity(std::uint8_t flags);

// A slot of the image as the map shows it.
struct SlotView {
    SlotKind kind = SlotKind::blank;
    RecordReading reading;      // for a placed slot
    std::uint64_t line = 0;     // the line whose record the slot holds; 0 for none
    std::uint64_t replaced = 0; // how many earlier lines gave the same channel
};

// What one row gives when the reader reads it alone, its bytes and line end and nothing else:
// what it gives within the list, its line number aside (the reader reads a line by its own
// bytes alone; the tests hold it to that), and what check makes of it by itself.
struct RowReading {
    bool read = false;  // made from the row's bytes as they stand now
    bool entry = false; // the row gives an entry
    bool ends = false;  // the list ends at the row: it gives no entry, or a byte 26 cuts its text
    ChannelRecord record{};
    LineFindings check; // of an entry
};

// Reads the row whose bytes (its line end included) are `bytes` with `reader`.
RowReading read_row(ChannelListReader& reader, std::string_view bytes);

// What the page shows of a list, kept from one change to the next: each row's reading is kept
// until its bytes change, and check's ListCheck, kept with them, keeps what crosses lines (the
// channels given again, the slot each line gives, the counts, the findings' order); the end of
// the list and what stands behind it are read again at each update. The diagnostics and the
// console's lines are made when asked for.
class ListAnalysis final : private CheckedLines {
public:
    ListAnalysis();
    ListAnalysis(const ListAnalysis&) = delete;
    ListAnalysis& operator=(const ListAnalysis&) = delete;
    ~ListAnalysis() = default;

    // Brings the analysis to `list` as it stands, named `list_name` (as the diagnostics name
    // it), for the model `model` ("ZT310" or "ZT870", which names the image in the warnings and
    // the report). Reads again only the rows that the list's changes since the last update
    // touched (every row of another list), and of those only the rows up to where it ends. An
    // entry row replaced by another entry line, the end where it was, is all the check is told;
    // after any other change it is given the entry rows' kept readings anew.
    void update(const ListDocument& list, std::string_view list_name, std::string_view model);

    // check's findings, in line order, each with its line as `ztimage check` prints it.
    [[nodiscard]] std::size_t diagnostic_count() const { return check_.finding_count(); }
    [[nodiscard]] Diagnostic diagnostic(std::size_t index) const;
    // The first diagnostic on `line` or after it (diagnostic_count() when none is).
    [[nodiscard]] std::size_t first_diagnostic_from(std::uint64_t line) const
    {
        return check_.first_finding_from(line);
    }
    // The diagnostics on row `row` (counted from 0).
    [[nodiscard]] std::vector<Diagnostic> diagnostics_on(std::size_t row) const;

    // The flags of row `row` of the list analysed (row_flag).
    [[nodiscard]] std::uint8_t row_flags(std::size_t row) const;

    // What ztprog prints: an echo line for each entry, then the report, each without its LF.
    [[nodiscard]] std::size_t console_line_count() const;
    [[nodiscard]] std::string console_line(std::size_t index) const;

    // How many rows were read, and how many entry rows given to the check anew, since the
    // analysis was made (counts for the tests of its cost).
    [[nodiscard]] std::uint64_t rows_read() const { return rows_read_; }
    [[nodiscard]] std::uint64_t entries_taken() const { return entries_taken_; }

    std::string counts_line; // "40 entries, 0 errors, 0 warnings"
    std::uint64_t errors = 0;
    std::uint64_t entries = 0;
    std::string warning_text; // ztprog's standard error
    ImageBytes image;
    std::vector<SlotView> slots; // one per slot of the image

private:
    static constexpr std::size_t nothing_replaced = std::numeric_limits<std::size_t>::max();
    struct ReplacedRow {
        std::size_t row = nothing_replaced;
        RowReading before;
    };

    [[nodiscard]] const LineFindings& line(std::size_t row) const override
    {
        return rows_[row].check;
    }
    std::optional<ReplacedRow> follow(const ListDocument& list);
    RowReading& reading(const ListDocument& list, std::size_t row);
    // The entries: the rows read as entries, from the first, each given to the check.
    void take_entries(const ListDocument& list);
    // An entry row that ended nothing replaced by another such: the check told of it alone.
    bool replace_entry(const ListDocument& list, std::size_t row, const RowReading& before);
    // The end of the list, read from where the rows read as entries stop.
    void read_end(const ListDocument& list, const Model& model);
    void finish(const ListDocument& list, const Model& model);

    std::unique_ptr<ChannelListReader> reader_;
    std::uint64_t identity_ = 0; // the list the readings are of, and its changes read
    std::uint64_t changes_ = 0;
    std::vector<RowReading> rows_;
    std::uint64_t rows_read_ = 0;
    std::uint64_t entries_taken_ = 0;
    std::string list_name_;
    ListCheck check_;
    bool taken_ = false; // the check holds the entries of the rows as they stand
    ListEnding ending_;
    std::size_t ending_row_ = nothing_replaced; // the row marked as the one that ends the list
    std::vector<std::string> report_;           // the report's lines
};

} // namespace zt::web
