// What File is on every system: a descriptor that moves and is closed when its object goes.
#include "platform/file_io.hpp"

#include <utility>

namespace zt {

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

File::~File()
{
    close();
}

} // namespace zt
