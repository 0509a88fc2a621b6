/*
 * Turns the bytes of an image back into step counts and readings, refusing whatever is not
 * well-formed. ImageSlots cuts the image into slots, decode_slot sorts each into its kind, and
 * decode_block reads one half of it. Slots keep a view of the image's bytes, so the image must
 * outlive them.
 */
#include "ztimage/decode.hpp"

#include "channels/channel_record.hpp"
#include "image/image_file.hpp"

#include <algorithm>

namespace zt {

namespace {

// Where each digit field of a block lands in the step count, and how wide it is.
struct DigitField {
    unsigned shift;
    std::uint8_t largest;
};
constexpr std::array<DigitField, 5> digit_fields{
    {{0, 0x0F}, {4, 0x03}, {6, 0x0F}, {10, 0x0F}, {14, 0x0F}}};

} // namespace

std::optional<std::uint32_t> decode_block(std::span<const std::uint8_t, 8> block)
{
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < digit_fields.size(); ++i) {
        const std::uint8_t byte = block[i];
        const auto field = static_cast<std::uint8_t>(byte & 0x0F);
        // The second test can fail only for byte 1, whose field is two bits wide; the other fields
        // may hold any low four bits.
        if ((byte & 0xF0) != digit_mark || field > digit_fields[i].largest) {
            return std::nullopt;
        }
        // The fields do not overlap, so OR adds them up: F1 F2 F3 F4 F5 gives 1 + 32 + 192 + 4096
        // + 81920 = 86241.
        count |= std::uint32_t{field} << digit_fields[i].shift;
    }
    if (!std::equal(closing_bytes.begin(), closing_bytes.end(), block.begin() + 5)) {
        return std::nullopt;
    }
    return count;
}

Slot decode_slot(std::size_t channel, std::span<const std::uint8_t> bytes)
{
    Slot slot{channel, SlotKind::malformed, {}, bytes};
    if (bytes.size() != slot_size) {
        return slot;
    }
    // Needs its own test, since FF in byte 1 is past F3 and decode_block would refuse both halves.
    if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == blank_byte; })) {
        slot.kind = SlotKind::blank;
        return slot;
    }
    // The second value is stored ahead of the first.
    const auto second = decode_block(bytes.first<8>());
    const auto first = decode_block(bytes.last<8>());
    if (second && first) {
        slot.kind = SlotKind::placed;
        // At most (2^18 - 1) x 125 + 216000, well inside 32 bits.
        slot.reading = {static_cast<std::int32_t>(*first) * step_size + first_value_base,
                        static_cast<std::int32_t>(*second) * step_size};
    }
    return slot;
}

bool looks_like_an_image(std::span<const std::uint8_t> image)
{
    const ImageSlots slots(image);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].kind != SlotKind::malformed) {
            return true;
        }
    }
    return false;
}

Slot ImageSlots::operator[](std::size_t index) const
{
    const std::size_t offset = index * slot_size;
    // An index at or past size() would make the subtraction wrap. A 20-byte image has two slots,
    // the second being the 4 bytes from offset 16.
    return decode_slot(index + 1,
                       image_.subspan(offset, std::min(slot_size, image_.size() - offset)));
}

} // namespace zt
