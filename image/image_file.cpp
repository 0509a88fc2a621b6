#include "image/image_file.hpp"

#include <algorithm>
#include <cerrno>

namespace zt {

void ImageBytes::make_blank()
{
    std::fill_n(bytes_.begin(), blank_image_size, blank_byte);
    size_ = blank_image_size;
}

bool ImageBytes::place_record(std::int16_t channel, const ChannelRecord& record)
{
    if (!has_slot(channel)) {
        return false;
    }
    const std::size_t offset = slot_offset(channel);
    if (offset >= size_) [[unlikely]] { // the slots between the image's end and this one stay blank
        std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(size_),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(offset), blank_byte);
        size_ = image_length_for(channel);
    }
    std::copy(record.begin(), record.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

// An existing image is written over and cut to the blank image's length rather than truncated
// to nothing first. It holds the same bytes either way, but truncating a file whose last image
// is still on its way to the disk waits for that write, and costs more than the rest of a run.
void ImageFile::create_blank(const char* name)
{
    image_.make_blank();
    failed_ = false;
    error_ = 0;
    errno = 0;
    file_ = File::open_for_update(name);
    step(file_.valid() && write_image() && shorten_to(file_.fd(), blank_image_size));
}

bool ImageFile::place_record(std::int16_t channel, const ChannelRecord& record)
{
    return image_.place_record(channel, record);
}

bool ImageFile::close()
{
    if (!failed_) {
        errno = 0;
        step(write_image());
    }
    if (file_.valid()) {
        errno = 0;
        step(file_.close());
    }
    return !failed_;
}

bool ImageFile::step(bool done)
{
    if (!done && !failed_) {
        failed_ = true;
        error_ = errno != 0 ? errno : EIO;
    }
    return done;
}

bool ImageFile::write_image()
{
    const auto bytes = image_.bytes();
    return seek_to(file_.fd(), 0) &&
           DescriptorSink(file_.fd())
               .write({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

} // namespace zt
