// Files and descriptors on a POSIX system (and in the browser, whose C library is one).
#include "platform/file_io.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zt {

namespace {

// How many bytes one read or write may ask for: as many as its answer can count. A longer request
// is served in several turns by the loops above it.
using transfer_count = std::size_t;
constexpr auto largest_transfer = static_cast<std::size_t>(std::numeric_limits<ssize_t>::max());

transfer_count transfer_size(std::size_t wanted)
{
    return static_cast<transfer_count>(std::min(wanted, largest_transfer));
}

} // namespace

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

void use_binary_mode([[maybe_unused]] int fd)
{
    // A POSIX system has no text mode: every descriptor passes its bytes as they are.
}

} // namespace zt
