// The slots of an image: where each channel's record stands, how long an image is, and what a
// slot of an image read back holds.
//
// An image is an array of 16-byte slots with nothing before, between or after them: the slot
// of channel n at (n - 1) x 16. The blank image is 4096 bytes of 0xFF (channels 1 to 256); a
// channel from 257 to 2048 lengthens it to end with that channel's slot. Other channels have no
// slot. A slot read back is one of three kinds:
//
//   blank       all 16 bytes FF
//   placed      a record whose two blocks are well-formed (see channels/channel_record.hpp)
//   malformed   anything else, a last slot cut short by the end of the file included
#pragma once

#include "channels/channel_record.hpp"
#include "platform/buffer_sizes.hpp"
#include "platform/byte_stream.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

namespace zt {

inline constexpr std::size_t slot_size = std::tuple_size_v<ChannelRecord>;
inline constexpr std::size_t blank_image_size = 4096;
inline constexpr int highest_channel = 2048;
inline constexpr std::size_t largest_image_size = slot_size * highest_channel;
inline constexpr std::uint8_t blank_byte = 0xFF;

// True for the channels that have a slot: 1 to 2048.
constexpr bool has_slot(int channel)
{
    return channel >= 1 && channel <= highest_channel;
}

// Where the slot of `channel` begins. REQUIRES: has_slot(channel).
constexpr std::size_t slot_offset(int channel)
{
    return static_cast<std::size_t>(channel - 1) * slot_size;
}

// How long an image is whose highest placed channel is `channel` (0 for none): the blank
// image, or, past it, up to the end of that channel's slot.
constexpr std::size_t image_length_for(int channel)
{
    return channel < 1 ? blank_image_size
                       : std::max(blank_image_size, slot_offset(channel) + slot_size);
}

enum class SlotKind : std::uint8_t { blank, placed, malformed };

struct Slot {
    std::size_t channel = 0; // 1 for the slot at byte 0
    SlotKind kind = SlotKind::blank;
    RecordReading reading;               // meaningful for a placed slot only
    std::span<const std::uint8_t> bytes; // 16 bytes, fewer for a slot cut short
};

// The slot of `channel` made of `bytes` (at most 16).
Slot decode_slot(std::size_t channel, std::span<const std::uint8_t> bytes);

// The slots of an image in order, the last one cut short when the length is no multiple of 16.
class ImageSlots {
public:
    explicit ImageSlots(std::span<const std::uint8_t> image) : image_(image) {}

    [[nodiscard]] std::size_t size() const { return (image_.size() + slot_size - 1) / slot_size; }
    // The slot at `index`, channel index + 1. REQUIRES: index < size().
    [[nodiscard]] Slot operator[](std::size_t index) const;

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Slot;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Slot;

        Iterator(const ImageSlots& slots, std::size_t index) : slots_(&slots), index_(index) {}
        Slot operator*() const { return (*slots_)[index_]; }
        Iterator& operator++()
        {
            ++index_;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        const ImageSlots* slots_;
        std::size_t index_;
    };
    [[nodiscard]] Iterator begin() const { return {*this, 0}; }
    [[nodiscard]] Iterator end() const { return {*this, size()}; }

private:
    std::span<const std::uint8_t> image_;
};

// The slots of an image read from a source a block at a time, in the room of one block however
// long the image is. A block holds whole slots, so only the last slot of the source is cut short.
class SlotReader {
public:
    // `block_size` is rounded down to whole slots, and is at least one slot.
    explicit SlotReader(ByteSource& source, std::size_t block_size = image_block_size);

    // The bytes of the next slot (16, fewer for a last slot cut short), valid until the next
    // call; empty at the end of the source, or when a read failed (error() says which).
    std::span<const std::uint8_t> next();
    // How many bytes the slots given so far hold.
    [[nodiscard]] std::size_t length() const { return length_; }
    // The errno value of a read that failed; 0 while none has.
    [[nodiscard]] int error() const { return error_; }

private:
    void refill();

    ByteSource& source_;
    std::vector<std::uint8_t> block_;
    std::size_t filled_ = 0;
    std::size_t taken_ = 0;
    std::size_t length_ = 0;
    int error_ = 0;
    bool ended_ = false;
};

// False for bytes of which no slot is blank or well-formed, an empty file among them: a file
// that is no channel image (a channel list, say).
bool looks_like_an_image(std::span<const std::uint8_t> image);

} // namespace zt
