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
// bytes alone; the tests hold it to that). Its findings are those check makes of the line
// alone, on line 0.
struct RowReading {
    bool read = false;  // made from the row's bytes as they stand now
    bool entry = false; // the row gives an entry
    bool ends = false;  // the list ends at the row: it gives no entry, or a byte 26 cuts its text
    bool remark_empty = true;
    std::int16_t channel = 0;
    ChannelRecord record{};
    std::uint8_t worst = 0;        // 1 + the worst severity of its findings, or 0
    std::uint8_t before_again = 0; // how many of them check tells before a channel given again
    std::uint32_t errors = 0;
    std::uint32_t warnings = 0;
    std::vector<Finding> findings;
};

// Reads the row whose bytes (its line end included) are `bytes` with `reader`.
RowReading read_row(ChannelListReader& reader, std::string_view bytes);

// What the page shows of a list, kept from one change to the next: each row's reading is kept
// until its bytes change, and only what crosses lines (the channels given again, where the list
// ends and what stands behind it, the counts, the image and its slots) is worked out anew over
// the kept readings. The diagnostics and the console's lines are made when asked for.
class ListAnalysis {
public:
    ListAnalysis();

    // Brings the analysis to `list` as it stands, named `list_name` (as the diagnostics name
    // it), for the model `model` ("ZT310" or "ZT870", which names the image in the warnings and
    // the report). Reads again only the rows that the list's changes since the last update
    // touched (every row of another list), and of those only the rows up to where it ends.
    void update(const ListDocument& list, std::string_view list_name, std::string_view model);

    // check's findings, in line order, each with its line as `ztimage check` prints it.
    [[nodiscard]] std::size_t diagnostic_count() const;
    [[nodiscard]] Diagnostic diagnostic(std::size_t index) const;
    [[nodiscard]] std::uint64_t diagnostic_line(std::size_t index) const;
    // The diagnostics on row `row` (counted from 0).
    [[nodiscard]] std::vector<Diagnostic> diagnostics_on(std::size_t row) const;
    [[nodiscard]] std::vector<Diagnostic> diagnostics() const; // all of them

    // What ztprog prints: an echo line for each entry, then the report, each without its LF.
    [[nodiscard]] std::size_t console_line_count() const;
    [[nodiscard]] std::string console_line(std::size_t index) const;
    [[nodiscard]] std::string console() const; // the whole text, LFs included

    // How many rows were read since the analysis was made (a count for the tests of its cost).
    [[nodiscard]] std::uint64_t rows_read() const { return rows_read_; }

    std::string counts_line; // "40 entries, 0 errors, 0 warnings"
    std::uint64_t errors = 0;
    std::uint64_t entries = 0;
    ListEnding ending;
    std::uint64_t early_end_line = 0; // the line at which the list ends early, or 0
    std::string warning_text;         // ztprog's standard error
    ImageBytes image;
    std::vector<std::uint8_t> row_flags; // one per row of the document
    std::vector<SlotView> slots;         // one per slot of the image

private:
    static constexpr std::size_t nothing_replaced = std::numeric_limits<std::size_t>::max();
    struct ReplacedRow {
        std::size_t row = nothing_replaced;
        RowReading before;
    };

    std::optional<ReplacedRow> follow(const ListDocument& list);
    RowReading& reading(const ListDocument& list, std::size_t row);
    // The entries: the rows read as entries, from the first, and what crosses them.
    void cross_entries(const ListDocument& list);
    bool cross_one_row(const ListDocument& list, std::size_t row, const RowReading& before);
    void set_replaced(std::size_t line, bool replaced);
    void gives_again(std::size_t row, std::size_t line);
    void shift_diagnostics(std::size_t row, std::size_t now, std::size_t before);
    // The end of the list, read from `tail_row` on (where the rows read as entries stop).
    void read_end(const ListDocument& list, std::size_t tail_row, const Model& model);
    void finish(const ListDocument& list, const Model& model);

    std::unique_ptr<ChannelListReader> reader_;
    std::uint64_t identity_ = 0; // the list the readings are of, and its changes read
    std::uint64_t changes_ = 0;
    std::vector<RowReading> rows_;
    std::uint64_t rows_read_ = 0;
    std::string list_name_;

    // Of the last update (when crossed_): the rows' flags before the end's findings; the entry
    // rows' counts; for each entry row, the line whose entry it replaces (or 0); where
    // each entry row's diagnostics begin among all of them; the findings of the end.
    bool crossed_ = false;
    std::vector<std::uint8_t> cross_flags_;
    std::uint64_t entry_errors_ = 0;
    std::uint64_t entry_warnings_ = 0;
    std::vector<std::uint64_t> again_;
    std::vector<std::int16_t> channel_of_; // each entry row's channel
    std::uint8_t again_worst_ = 0;         // the flags' severity of a channel given again
    std::vector<std::size_t> first_diagnostic_;
    std::vector<Finding> end_findings_;
    std::vector<std::int16_t> without_slot_; // the channels of the entries without a slot
    std::vector<std::uint64_t> last_line_;   // by channel: the line that gives its slot
    std::vector<std::uint64_t> replaced_;    // by channel: how many earlier lines it replaces
    std::uint64_t warnings_ = 0;
    std::vector<std::string> report_; // the report's lines
};

// Reads `list` afresh, named `list_name`, for the model `model`.
std::unique_ptr<ListAnalysis> analyse_list(const ListDocument& list, std::string_view list_name,
                                           std::string_view model);

// What a file given as a list is, before it is read as one.
enum class ListFileKind : std::uint8_t {
    text,   // a list, or at least text: read it
    utf16,  // text saved as UTF-16 ("Unicode"), which no reader of lists takes
    binary, // NUL bytes or many control characters: a picture, a program, an archive
    image,  // a channel image
};
ListFileKind kind_of_list_file(std::span<const std::uint8_t> bytes);

// Why a file given as an image is none, or nothing when it may be one.
enum class ImageFileKind : std::uint8_t { image, empty, too_long, no_slot_fits };
ImageFileKind kind_of_image_file(std::span<const std::uint8_t> bytes);

// What the page says about a file that it does not take (`kind` is not text or image).
std::string refusal_of_list(std::string_view name, ListFileKind kind);
std::string refusal_of_image(std::string_view name, ImageFileKind kind,
                             std::span<const std::uint8_t> bytes);

} // namespace zt::web
