#include "ztimage/list.hpp"

#include "image/image_file.hpp"
#include "ztimage/decode.hpp"
#include "ztimage/text.hpp"

#include <algorithm>
#include <string>

namespace zt {

namespace {

// Writes the list line of a slot that is not blank; names it on `errors` instead, and gives
// false, when no list line gives it back.
bool list_slot(const Slot& slot, std::string_view name, ConsoleOutput& out, ConsoleOutput& errors)
{
    const std::string channel = "channel " + std::to_string(slot.channel);
    if (slot.kind == SlotKind::malformed) {
        complain(errors, name, channel + ": malformed slot, not listed: " + hex_text(slot.bytes));
        return false;
    }
    if (slot.channel > static_cast<std::size_t>(highest_channel)) {
        complain(errors, name,
                 channel + ": past channel 2048, the last a list can name; not listed");
        return false;
    }
    put_line(out, std::to_string(slot.channel) + ' ' + reading_text(slot.reading));
    return true;
}

} // namespace

int list_image(std::span<const std::uint8_t> image, std::string_view name, ConsoleOutput& out,
               ConsoleOutput& errors)
{
    bool whole = true;
    std::size_t highest_listed = 0;
    const ImageSlots slots(image);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const Slot slot = slots[i];
        if (slot.kind == SlotKind::blank) {
            continue;
        }
        if (list_slot(slot, name, out, errors)) {
            highest_listed = slot.channel;
        } else {
            whole = false;
        }
    }
    // ztprog writes the blank image, lengthened to end with the highest slot past it.
    const std::size_t length = std::max(blank_image_size, highest_listed * slot_size);
    if (length != image.size()) {
        complain(errors, name,
                 "the image is " + count_of(image.size(), "byte") + " long, but ztprog makes " +
                     count_of(length, "byte") + " of this list");
        whole = false;
    }
    return whole ? 0 : 1;
}

} // namespace zt
