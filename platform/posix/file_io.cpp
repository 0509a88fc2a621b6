// Opening files on a POSIX system (and in the browser, whose C library is one); the calls on
// descriptors, and the refusal of a directory opened for reading, are platform/descriptor_io.cpp's.
#include "platform/file_io.hpp"
#include "platform/descriptor_io.hpp"

#include <fcntl.h>
#include <utility>

namespace zt {

File File::open_for_reading(const char* name)
{
    File file(::open(name, O_RDONLY));
    if (!file.valid()) {
        return file;
    }
    return refused_if_directory(std::move(file));
}

File File::open_for_update(const char* name)
{
    return File(::open(name, O_RDWR | O_CREAT, 0666));
}

void use_binary_mode([[maybe_unused]] int fd)
{
    // A POSIX system has no text mode: every descriptor passes its bytes as they are.
}

} // namespace zt
