// Opening files on a POSIX system (and in the browser, whose C library is one); the calls on
// descriptors are platform/descriptor_io.cpp's.
#include "platform/file_io.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace zt {

File File::open_for_reading(const char* name)
{
    File file(::open(name, O_RDONLY));
    struct stat info {};
    if (!file.valid()) {
        return file;
    }
    if (::fstat(file.fd(), &info) != 0) {
        const int reason = errno;
        file.close();
        errno = reason;
    } else if (S_ISDIR(info.st_mode)) {
        file.close();
        errno = EISDIR;
    }
    return file;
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
