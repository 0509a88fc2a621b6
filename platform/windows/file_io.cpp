// Opening files on Windows, through the C runtime's POSIX-like calls (MinGW-w64), and its binary
// mode; the calls on descriptors are platform/descriptor_io.cpp's.
#include "platform/file_io.hpp"
#include "platform/descriptor_io.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

#include <io.h>

namespace zt {

namespace {

// The C runtime refuses to open a directory as it refuses a file it may not open (EACCES): a
// directory is told as one, as on the other systems. Gives the invalid File.
File failed_open(File file, const char* name)
{
    const int reason = errno;
    struct stat info {};
    errno = reason == EACCES && ::stat(name, &info) == 0 && S_ISDIR(info.st_mode) ? EISDIR : reason;
    return file;
}

} // namespace

File File::open_for_reading(const char* name)
{
    File file(::open(name, O_RDONLY | O_BINARY));
    if (!file.valid()) {
        return failed_open(std::move(file), name);
    }
    return refused_if_directory(std::move(file));
}

File File::open_for_update(const char* name)
{
    File file(::open(name, O_RDWR | O_CREAT | O_BINARY, 0666));
    return file.valid() ? std::move(file) : failed_open(std::move(file), name);
}

void use_binary_mode(int fd)
{
    ::_setmode(fd, O_BINARY);
}

} // namespace zt
