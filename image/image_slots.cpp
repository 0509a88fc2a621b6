/*
 * Splits an image into 16-byte slots and classifies them. ImageSlots cuts a span already in memory
 * and passes each piece to decode_slot, while SlotReader hands out raw slot bytes from a source
 * and leaves decoding to its caller.
 */
#include "image/image_slots.hpp"

namespace zt {

Slot decode_slot(std::size_t channel, std::span<const std::uint8_t> bytes)
{
    Slot slot{channel, SlotKind::malformed, {}, bytes};
    // This comes first because all_of holds for an empty span, which would pass as blank, and
    // first<slot_size>() needs 16 bytes.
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
    // In a 35-byte image, index 2 starts at 32 and gets the 3 bytes left.
    return decode_slot(index + 1,
                       image_.subspan(offset, std::min(slot_size, image_.size() - offset)));
}

// A block size of 31 gives 16 bytes, and so does 1, since an empty block could never be filled.
SlotReader::SlotReader(ByteSource& source, std::size_t block_size)
    : source_(source), block_(std::max(block_size / slot_size, std::size_t{1}) * slot_size)
{
}

std::span<const std::uint8_t> SlotReader::next()
{
    if (taken_ == filled_) {
        refill();
    }
    const std::span<const std::uint8_t> slot(block_.data() + taken_,
                                             std::min(slot_size, filled_ - taken_));
    taken_ += slot.size();
    length_ += slot.size();
    return slot;
}

// Fills the block whole unless the source ends first, so that a slot cut short is the last. The
// bytes of a block in which a read fails are not given.
void SlotReader::refill()
{
    filled_ = 0;
    taken_ = 0;
    // A source may give less than asked, so reading goes on until the block is full.
    while (!ended_ && filled_ < block_.size()) {
        const std::span<std::uint8_t> rest = std::span(block_).subspan(filled_);
        const ReadResult read = source_.read({reinterpret_cast<char*>(rest.data()), rest.size()});
        if (read.failed()) {
            error_ = read.error;
            filled_ = 0;
        }
        ended_ = read.size == 0;
        filled_ += read.size;
    }
}

bool looks_like_an_image(std::span<const std::uint8_t> image)
{
    const ImageSlots slots(image);
    return std::any_of(slots.begin(), slots.end(),
                       [](const Slot& slot) { return slot.kind != SlotKind::malformed; });
}

} // namespace zt
