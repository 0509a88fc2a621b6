/*
 * Builds the short texts that the subcommands print for readings, slots, counts and complaints.
 */
#include "ztimage/text.hpp"

namespace zt {

std::string reading_text(const RecordReading& reading)
{
    return std::to_string(reading.first_value) + ' ' + std::to_string(reading.second_value);
}

std::string slot_text(const Slot& slot)
{
    switch (slot.kind) {
    case SlotKind::blank:
        return "blank";
    case SlotKind::placed:
        return reading_text(slot.reading);
    case SlotKind::malformed:
        // Leaves the switch for the return below, which shows the raw bytes because a malformed
        // slot has no meaningful reading.
        break;
    }
    return "malformed (" + hex_text(slot.bytes) + ")";
}

std::string count_of(std::uint64_t count, std::string_view word)
{
    std::string text = std::to_string(count) + ' ' + std::string(word);
    // Zero takes the plural too: "0 bytes", "1 byte", "2 bytes".
    if (count != 1) {
        text += 's';
    }
    return text;
}

void complain(BufferedWriter& errors, std::string_view name, std::string_view message)
{
    errors.put("ztimage: ");
    errors.put(name);
    errors.put(": ");
    errors.put_line(message);
}

} // namespace zt
