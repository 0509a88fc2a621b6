#include "image/image_file.hpp"

#include <algorithm>

namespace zt {

void ImageBytes::clear()
{
    bytes_.fill(blank_byte);
    size_ = blank_image_size;
}

bool ImageBytes::place_record(std::int16_t channel, const ChannelRecord& record)
{
    if (!has_slot(channel)) {
        return false;
    }
    const std::size_t offset = static_cast<std::size_t>(channel - 1) * slot_size;
    std::copy(record.begin(), record.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    size_ = std::max(size_, offset + slot_size);
    return true;
}

void ImageFile::create_blank(const char* name)
{
    image_.clear();
    file_ = File::create_truncated(name);
    failed_ = !file_.valid() || !write_image();
}

bool ImageFile::place_record(std::int16_t channel, const ChannelRecord& record)
{
    return image_.place_record(channel, record);
}

bool ImageFile::close()
{
    if (!failed_) {
        failed_ = !write_image();
    }
    if (file_.valid() && !file_.close()) {
        failed_ = true;
    }
    return !failed_;
}

bool ImageFile::write_image()
{
    const auto bytes = image_.bytes();
    return seek_to(file_.fd(), 0) &&
           DescriptorSink(file_.fd())
               .write({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

} // namespace zt
