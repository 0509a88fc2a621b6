// ztimage diff: every channel whose slot differs between two images, with both readings, and
// the two lengths when they differ.
//
//   channel 7: 433125 145000 -> 433250 145000
//   channel 9: blank -> 216000 0
//   channel 12: malformed (F0 F0 ...) -> blank
//   channel 257: absent -> 433125 145000
//   length: 4096 bytes -> 4112 bytes
//
// "absent" is a slot that lies past the end of its file.
#pragma once

#include "image/image_slots.hpp"
#include "platform/buffered_writer.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zt {

// A slot that differs between the two images: its channel and what each holds there, nothing
// for a slot that lies past the end of its file. The slots' bytes are those of the images given
// to compare_images().
struct SlotDifference {
    std::size_t channel = 0;
    std::optional<Slot> before;
    std::optional<Slot> after;
};

struct ImageDifferences {
    std::vector<SlotDifference> slots; // in slot order
    std::size_t before_length = 0;
    std::size_t after_length = 0;

    [[nodiscard]] bool differ() const { return !slots.empty() || before_length != after_length; }
};

// Every slot in which `before` and `after` differ, and both lengths.
ImageDifferences compare_images(std::span<const std::uint8_t> before,
                                std::span<const std::uint8_t> after);

// Writes the differences between `before` and `after` to `out`. Gives 0 when the two are
// identical, 1 otherwise.
int diff_images(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                BufferedWriter& out);

} // namespace zt
