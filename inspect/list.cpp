/*
 * Turns an image into list lines in one pass, then checks that those lines would yield the same
 * length again. Each slot that is not blank goes through one helper, which either writes its line
 * or complains. A refusal or a differing length only marks the result, so the walk goes on to the
 * last slot.
 */
#include "inspect/list.hpp"

#include "image/image_slots.hpp"
#include "inspect/text.hpp"

#include <string>

namespace zt {

namespace {

// Writes the list line of a slot that is not blank; names it on `errors` instead, and gives
// false, when no list line gives it back.
bool list_slot(const Slot& slot, std::string_view name, BufferedWriter& out, BufferedWriter& errors)
{
    const std::string channel = "channel " + std::to_string(slot.channel);
    if (slot.kind == SlotKind::malformed) {
        complain(errors, name, channel + ": malformed slot, not listed: " + hex_text(slot.bytes));
        return false;
    }
    // Comes after the malformed test, so a malformed slot this far out is named once, as
    // malformed.
    if (!has_slot(static_cast<int>(slot.channel))) {
        complain(errors, name,
                 channel + ": past channel " + std::to_string(highest_channel) +
                     ", the last a list can name; not listed");
        return false;
    }
    out.put_line(std::to_string(slot.channel) + ' ' + reading_text(slot.reading));
    return true;
}

} // namespace

int list_image(std::span<const std::uint8_t> image, std::string_view name, BufferedWriter& out,
               BufferedWriter& errors)
{
    bool whole = true;
    int highest_listed = 0;
    for (const Slot slot : ImageSlots(image)) {
        if (slot.kind == SlotKind::blank) {
            continue;
        }
        if (list_slot(slot, name, out, errors)) {
            // Plain assignment is enough: slots come in rising channel order.
            highest_listed = static_cast<int>(slot.channel);
        } else {
            whole = false;
        }
    }
    // Blank and refused slots do not raise the expected length: 4112 bytes with only channel 1
    // listed are held against 4096.
    if (const std::size_t length = image_length_for(highest_listed); length != image.size()) {
        complain(errors, name,
                 "the image is " + count_of(image.size(), "byte") + " long, but ztprog makes " +
                     count_of(length, "byte") + " of this list");
        whole = false;
    }
    return whole ? 0 : 1;
}

} // namespace zt
