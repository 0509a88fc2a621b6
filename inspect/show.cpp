/*
 * Prints an image as a table in one pass: the heading, a row for each slot that is not blank, and
 * a summary of the counts gathered on the way. Heading and rows take their widths from the same
 * strings, so rewording a heading moves its column with it. The malformed count also decides the
 * status.
 */
#include "inspect/show.hpp"

#include "image/image_slots.hpp"
#include "inspect/text.hpp"

#include <string>

namespace zt {

namespace {

// The table's columns, as wide as their headings; numbers are right-aligned under them.
constexpr std::string_view channel_heading = "channel";
constexpr std::string_view first_heading = "first value";
constexpr std::string_view second_heading = "second value";
constexpr std::string_view gap = "  ";

// Pads "7" to width 7 with six spaces; longer text comes back whole, never cut. The comparison
// also keeps the unsigned subtraction from wrapping.
std::string right_aligned(std::string text, std::size_t width)
{
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string left_aligned(std::string text, std::size_t width)
{
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

void show_heading(BufferedWriter& out, bool raw)
{
    std::string line = std::string(channel_heading) + std::string(gap) +
                       std::string(first_heading) + std::string(gap) + std::string(second_heading);
    if (raw) {
        line += std::string(gap) + "bytes";
    }
    out.put_line(line);
}

void show_row(BufferedWriter& out, const Slot& slot, bool raw)
{
    std::string line = right_aligned(std::to_string(slot.channel), channel_heading.size());
    line += gap;
    if (slot.kind == SlotKind::placed) {
        line += right_aligned(std::to_string(slot.reading.first_value), first_heading.size());
        line += gap;
        line += right_aligned(std::to_string(slot.reading.second_value), second_heading.size());
    } else {
        // Fills both value columns and the gap between them, 11 + 2 + 12 = 25 characters, so the
        // bytes start in the same column as on a placed row.
        line +=
            left_aligned("malformed", first_heading.size() + gap.size() + second_heading.size());
    }
    if (raw || slot.kind == SlotKind::malformed) {
        line += std::string(gap) + hex_text(slot.bytes);
    }
    out.put_line(line);
}

struct SlotCounts {
    std::size_t placed = 0;
    std::size_t blank = 0;
    std::size_t malformed = 0;
};

} // namespace

int show_image(std::span<const std::uint8_t> image, bool raw, BufferedWriter& out)
{
    show_heading(out, raw);
    SlotCounts counts;
    for (const Slot slot : ImageSlots(image)) {
        // Counted before it is skipped, since the summary still reports blank slots.
        if (slot.kind == SlotKind::blank) {
            ++counts.blank;
            continue;
        }
        // The conditional names one of the two counters itself, not a copy, so the increment lands
        // in `counts`.
        ++(slot.kind == SlotKind::placed ? counts.placed : counts.malformed);
        show_row(out, slot, raw);
    }
    out.put_line(count_of(counts.placed, "channel") + " placed, " +
                 count_of(counts.blank, "blank slot") + ", " +
                 count_of(counts.malformed, "malformed slot") + ", " +
                 count_of(image.size(), "byte"));
    // An empty image has no malformed slot either, so it needs its own test; a wholly blank image
    // gives 0.
    return counts.malformed == 0 && !image.empty() ? 0 : 1;
}

} // namespace zt
