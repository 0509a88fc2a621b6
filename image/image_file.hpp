// The image, in memory and on disk.
//
// The image is assembled in memory and written whole at close(); the file itself is created, or
// written over, and given its 4096 blank bytes by create_blank(), so it is there before the
// channel list is opened. The bytes between the blank image and a slot past it that no record
// covers stay 0xFF, so they read as blank slots.
#pragma once

#include "channels/channel_record.hpp"
#include "image/image_slots.hpp"
#include "platform/file_io.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zt {

// The image in memory: the bytes a file would hold, with nothing of the file about it.
class ImageBytes {
public:
    ImageBytes() { make_blank(); }

    // Makes it the blank image again, 4096 bytes of 0xFF.
    void make_blank();
    // Stores the record in the channel's slot, lengthening the image when the slot lies past
    // its end; false, changing nothing, for a channel that has no slot.
    bool place_record(std::int16_t channel, const ChannelRecord& record);
    [[nodiscard]] std::span<const std::uint8_t> bytes() const { return {bytes_.data(), size_}; }

private:
    // Bytes past size_ are left unset, so that a short image touches only the pages it fills.
    std::array<std::uint8_t, largest_image_size> bytes_;
    std::size_t size_ = blank_image_size;
};

class ImageFile {
public:
    // Creates the named file or writes over the one there, and writes the blank image to it.
    void create_blank(const char* name);
    // Places the record in the channel's slot. False, leaving every byte as it was, when the
    // channel has no slot.
    bool place_record(std::int16_t channel, const ChannelRecord& record);
    // Writes the image out and closes the file. False when any step since create_blank failed,
    // the creation and the close included: the file on disk cannot be trusted then.
    bool close();
    // Why the first step that failed did: the system's errno (EIO where it gave none); 0 while
    // none failed.
    [[nodiscard]] int error() const { return error_; }

    [[nodiscard]] const ImageBytes& image() const { return image_; }

private:
    bool write_image();
    // Notes `done`; the first step that fails is remembered with its errno. Gives `done`.
    bool step(bool done);

    File file_;
    ImageBytes image_;
    bool failed_ = false;
    int error_ = 0;
};

} // namespace zt
