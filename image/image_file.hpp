// The image file: slots of 16 bytes, the slot of channel n at (n - 1) x 16, nothing before,
// between or after them. The blank image is 4096 bytes of 0xFF (channels 1 to 256); a channel
// from 257 to 2048 lengthens it to end with that channel's slot, and the bytes between that no
// record covers stay 0xFF, so they read as blank slots. Other channels have no slot.
//
// The image is assembled in memory and written whole at close(); the file itself is created, or
// truncated, and given its 4096 blank bytes by create_blank(), so it is there before the channel
// list is opened.
#pragma once

#include "channels/channel_record.hpp"
#include "platform/file_io.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zt {

inline constexpr std::size_t slot_size = 16;
inline constexpr std::size_t blank_image_size = 4096;
inline constexpr int highest_channel = 2048;
inline constexpr std::size_t largest_image_size = slot_size * highest_channel;
inline constexpr std::uint8_t blank_byte = 0xFF;

// True for the channels that have a slot: 1 to 2048.
constexpr bool has_slot(int channel)
{
    return channel >= 1 && channel <= highest_channel;
}

// The image in memory: the bytes a file would hold, with nothing of the file about it.
class ImageBytes {
public:
    ImageBytes() { clear(); }

    void clear();
    // Stores the record in the channel's slot; false, changing nothing, for a channel that has
    // no slot.
    bool place_record(std::int16_t channel, const ChannelRecord& record);
    [[nodiscard]] std::span<const std::uint8_t> bytes() const { return {bytes_.data(), size_}; }

private:
    std::array<std::uint8_t, largest_image_size> bytes_; // bytes past size_ are not yet set
    std::size_t size_ = blank_image_size;
};

class ImageFile {
public:
    // Creates the named file or truncates the one there, and writes the blank image to it.
    void create_blank(const char* name);
    // Places the record in the channel's slot. False, leaving every byte as it was, when the
    // channel has no slot.
    bool place_record(std::int16_t channel, const ChannelRecord& record);
    // Writes the image out and closes the file. False when any step since create_blank failed,
    // the creation included: the file on disk cannot be trusted then.
    bool close();

    [[nodiscard]] const ImageBytes& image() const { return image_; }

private:
    bool write_image();

    File file_;
    ImageBytes image_;
    bool failed_ = false;
};

} // namespace zt
