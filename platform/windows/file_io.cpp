// Files and descriptors on Windows, through the C runtime's POSIX-like calls (MinGW-w64).
#include "platform/file_io.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <io.h>

namespace zt {

namespace {

// How many bytes one read or write may ask for. The Windows C runtime counts them in an unsigned
// int and answers in an int; a longer request is served in several turns by the loops above it.
using transfer_count = unsigned int;
constexpr auto largest_transfer = static_cast<std::size_t>(std::numeric_limits<int>::max());

transfer_count transfer_size(std::size_t wanted)
{
    return static_cast<transfer_count>(std::min(wanted, largest_transfer));
}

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
    struct stat info {};
    if (!file.valid()) {
        return failed_open(std::move(file), name);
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
    File file(::open(name, O_RDWR | O_CREAT | O_BINARY, 0666));
    return file.valid() ? std::move(file) : failed_open(std::move(file), name);
}

bool File::close()
{
    if (fd_ < 0) {
        return false;
    }
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
}

ReadResult DescriptorSource::read(std::span<char> into)
{
    for (;;) {
        const auto n = ::read(fd_, into.data(), transfer_size(into.size()));
        if (n >= 0) {
            return {static_cast<std::size_t>(n), 0};
        }
        if (errno != EINTR) {
            return {0, errno};
        }
    }
}

std::size_t DescriptorSource::size_hint() const
{
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        return 0;
    }
    const auto at = ::lseek(fd_, 0, SEEK_CUR);
    return at < 0 || at > info.st_size ? 0 : static_cast<std::size_t>(info.st_size - at);
}

bool DescriptorSink::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const auto n = ::write(fd_, bytes.data(), transfer_size(bytes.size()));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool seek_to(int fd, long offset)
{
    return ::lseek(fd, offset, SEEK_SET) == offset;
}

bool shorten_to(int fd, long size)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return false;
    }
    return !S_ISREG(info.st_mode) || info.st_size <= size || ::ftruncate(fd, size) == 0;
}

bool is_terminal(int fd)
{
    return ::isatty(fd) != 0;
}

std::string system_message(int error)
{
    return std::strerror(error);
}

void use_binary_mode(int fd)
{
    ::_setmode(fd, O_BINARY);
}

} // namespace zt
