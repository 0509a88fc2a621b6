// What the browser page shows of a list: everything ztprog and `ztimage check` make of it, from
// their own code, and where on the list each thing stands.
//
//   the diagnostics   check_list(), the lines `ztimage check` prints, each tied to its row
//   the console       convert_list() and print_report(), what ztprog prints after its prompt
//   the warnings      what ztprog writes to standard error (channels that have no slot)
//   the image         the bytes ztprog writes, from the same conversion
//   the rows          which rows the reader reads as entries, which one ends the list and which
//                     it never reads; which entries a later line for the same channel replaces
//   the slot map      every slot of the image, and the line whose record it holds
#pragma once

#include "channels/channel_list_reader.hpp"
#include "image/image_file.hpp"
#include "image/image_slots.hpp"
#include "web/list_document.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zt::web {

enum class Severity : std::uint8_t { none, note, warning, error };

// One line of `ztimage check`: "NAME:LINE: SEVERITY: MESSAGE".
struct Diagnostic {
    std::uint64_t line = 0;
    Severity severity = Severity::none;
    std::string text;           // the whole line, as the check printed it
    std::size_t message_at = 0; // where MESSAGE begins in it
};

// Reads a line of check_list()'s output about the list `name`. False for any other line, the
// counts line among them.
bool parse_diagnostic(std::string_view text, std::string_view name, Diagnostic& diagnostic);

// A row's flags: how the reader takes it, and the worst diagnostic on it.
namespace row_flag {
inline constexpr std::uint8_t entry = 0;      // read as an entry
inline constexpr std::uint8_t ending = 1;     // the line that ends the list, or holds the byte 26
inline constexpr std::uint8_t unread = 2;     // behind the end of the list: never read
inline constexpr std::uint8_t how_read = 3;   // the mask of the three above
inline constexpr std::uint8_t replaced = 4;   // an entry whose record a later line replaces
inline constexpr unsigned severity_shift = 4; // the worst Severity of its diagnostics, 2 bits
} // namespace row_flag

// A slot of the image as the map shows it.
struct SlotView {
    SlotKind kind = SlotKind::blank;
    RecordReading reading;      // for a placed slot
    std::uint64_t line = 0;     // the line whose record the slot holds; 0 for none
    std::uint64_t replaced = 0; // how many earlier lines gave the same channel
};

struct ListAnalysis {
    std::vector<Diagnostic> diagnostics;
    std::string counts_line; // "40 entries, 0 errors, 0 warnings"
    std::uint64_t errors = 0;

    std::uint64_t entries = 0;
    ListEnding ending;
    std::string console;                     // the echo lines and the report
    std::vector<std::size_t> console_starts; // where each of its lines begins
    std::string warning_text;                // ztprog's standard error
    ImageBytes image;

    std::vector<std::uint8_t> row_flags; // one per row of the document
    std::vector<SlotView> slots;         // one per slot of the image
};

// Reads `list`, named `list_name` (as the diagnostics name it), for the model `model` ("ZT310"
// or "ZT870", which names the image in the warnings and the report).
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
