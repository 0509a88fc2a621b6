// ztimage diff: every channel whose slot differs between two images, with both readings, and
// the two lengths when they differ.
//
//   channel 7: 433125 145000 -> 433250 145000
//   channel 9: blank -> 216000 0
//   channel 12: malformed (F0 F0 ...) -> blank
//   channel 257: absent -> 433125 145000
//   channels 258-1250: absent -> blank
//   channel 1251: absent -> malformed (F0 FF ...)
//   length: 4096 bytes -> 20016 bytes
//
// "absent" is a slot that lies past the end of its file; two or more slots in a row past the
// end of OLD that are blank in NEW are one line. A read-back of a whole chip is often
// longer than the image written to it; when every byte of NEW past the end of OLD is blank
// (0xFF), the image's bytes alone are compared, and one line says what lies behind them:
//
//   READBACK.bin: 28672 bytes past the image's end, all blank (0xFF)
#pragma once

#include "image/image_slots.hpp"
#include "inspect/callback.hpp"
#include "platform/buffer_sizes.hpp"
#include "platform/buffered_writer.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zt {

// A slot that differs between the two images: its channel and what each holds there, nothing
// for a slot that lies past the end of its file.
struct SlotDifference {
    std::size_t channel = 0;
    std::optional<Slot> before;
    std::optional<Slot> after;
};

// What a comparison found besides the differing slots themselves.
struct ImageComparison {
    std::size_t differing_slots = 0;
    std::size_t before_length = 0;
    std::size_t after_length = 0;
    // How many bytes `after` holds past the end of `before`, all of them blank; 0 when it is no
    // longer, or any of those bytes is not blank. They are no difference.
    std::size_t blank_tail = 0;

    [[nodiscard]] bool differ() const
    {
        return differing_slots != 0 || (before_length != after_length && blank_tail == 0);
    }
};

// The differing slots, in slot order, and the rest of the comparison.
struct ImageDifferences : ImageComparison {
    std::vector<SlotDifference> slots;
};

// Hands every slot in which the images that `before` and `after` read differ to `each`, in slot
// order, reading both a block at a time, in room that grows neither with the images' lengths
// nor with the number of differences; the slots' bytes are valid during the call only. When
// `after` is longer and blank past the end of `before` (a read-back of a whole chip), only its
// first before.length() bytes are compared, and blank_tail says how many follow. The comparison
// ends at the first failed read: the reader's error() says so, and its result is of no use.
ImageComparison compare_images(SlotReader& before, SlotReader& after,
                               const Callback<SlotDifference>& each);

// The same over two images in memory, read in blocks of `block_size` bytes; the slots' bytes
// are those of `before` and `after`.
ImageComparison compare_images(std::span<const std::uint8_t> before,
                               std::span<const std::uint8_t> after,
                               const Callback<SlotDifference>& each,
                               std::size_t block_size = image_block_size);

// The same, with the differing slots gathered in a list; their bytes lie in `before` and
// `after` themselves, and stay valid as long as those do.
ImageDifferences compare_images(std::span<const std::uint8_t> before,
                                std::span<const std::uint8_t> after,
                                std::size_t block_size = image_block_size);

// Writes the differences between the images that `before` and `after` (the file `after_name`)
// read to `out`. Gives 0 when the two agree, 1 otherwise; nothing of use when a read failed,
// and then no line of the lengths, which are only those of the bytes read before the failure.
int diff_images(SlotReader& before, SlotReader& after, std::string_view after_name,
                BufferedWriter& out);

// The same over two images in memory.
int diff_images(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                std::string_view after_name, BufferedWriter& out);

} // namespace zt
