// Files and descriptors through the POSIX calls, which a POSIX system (and the browser, whose C
// library is one) and the Windows C runtime (MinGW-w64) both give. What one read or write may ask
// for is the system's own: transfer_size() in its folder's transfer.hpp.
#include "platform/descriptor_io.hpp"
#include "platform/file_io.hpp"

#include "transfer.hpp"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zt {

File refused_if_directory(File file)
{
    struct stat info {};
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

} // namespace zt
