// Reading an image back. Every 16-byte slot is one of three kinds:
//
//   blank       all 16 bytes FF
//   placed      both blocks well-formed: digit bytes 0-4 with their upper four bits set, byte 1
//               at most F3, closing bytes FC F3 F0
//   malformed   anything else, a last slot cut short by the end of the file included
//
// A well-formed block holds a step count c of 18 bits, its digit fields being bits 0-3, 4-5,
// 6-9, 10-13 and 14-17. The second value reads as c x 125 and the first as c x 125 + 216000:
// the one reading that encodes back to the same bytes. It is canonical, not the text the list
// held: values were truncated to whole steps, and a negative count shares its bytes with a
// positive twin (-1 step and 63 steps both give FF F3 F0 F0 F0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zt {

inline constexpr std::uint32_t largest_step_count = (1u << 18) - 1;

// The step count of a well-formed block, 0 to 2^18 - 1; nothing for any other eight bytes.
std::optional<std::uint32_t> decode_block(std::span<const std::uint8_t, 8> block);

// What a placed slot reads as.
struct SlotReading {
    std::int32_t first_value = 0;
    std::int32_t second_value = 0;

    friend bool operator==(const SlotReading&, const SlotReading&) = default;
};

enum class SlotKind : std::uint8_t { blank, placed, malformed };

struct Slot {
    std::size_t channel = 0; // 1 for the slot at byte 0
    SlotKind kind = SlotKind::blank;
    SlotReading reading;                 // meaningful for a placed slot only
    std::span<const std::uint8_t> bytes; // 16 bytes, fewer for a slot cut short
};

// The slot of `channel` made of `bytes` (at most 16).
Slot decode_slot(std::size_t channel, std::span<const std::uint8_t> bytes);

// False for bytes of which no slot is blank or well-formed, an empty file among them: a file
// that is no channel image (a channel list, say).
bool looks_like_an_image(std::span<const std::uint8_t> image);

// The slots of an image in order, the last one cut short when the length is no multiple of 16.
class ImageSlots {
public:
    explicit ImageSlots(std::span<const std::uint8_t> image) : image_(image) {}

    [[nodiscard]] std::size_t size() const { return (image_.size() + 15) / 16; }
    // The slot at `index`, channel index + 1; index must be below size().
    [[nodiscard]] Slot operator[](std::size_t index) const;

private:
    std::span<const std::uint8_t> image_;
};

} // namespace zt
