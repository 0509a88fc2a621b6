#include "image/image_slots.hpp"

namespace zt {

Slot decode_slot(std::size_t channel, std::span<const std::uint8_t> bytes)
{
    Slot slot{channel, SlotKind::malformed, {}, bytes};
    if (bytes.size() != slot_size) {
        return slot;
    }
    if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == blank_byte; })) {
        slot.kind = SlotKind::blank;
        return slot;
    }
    if (const auto reading = decode_record(bytes.first<slot_size>())) {
        slot.kind = SlotKind::placed;
        slot.reading = *reading;
    }
    return slot;
}

Slot ImageSlots::operator[](std::size_t index) const
{
    const std::size_t offset = index * slot_size;
    return decode_slot(index + 1,
                       image_.subspan(offset, std::min(slot_size, image_.size() - offset)));
}

bool looks_like_an_image(std::span<const std::uint8_t> image)
{
    const ImageSlots slots(image);
    return std::any_of(slots.begin(), slots.end(),
                       [](const Slot& slot) { return slot.kind != SlotKind::malformed; });
}

} // namespace zt
