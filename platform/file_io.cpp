#include "platform/file_io.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#ifndef O_BINARY
#define O_BINARY 0
#endif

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

File File::open_for_reading(const char* name)
{
    File file(::open(name, O_RDONLY | O_BINARY));
    struct stat info {};
    if (file.valid() && (::fstat(file.fd(), &info) != 0 || S_ISDIR(info.st_mode))) {
        file.close();
    }
    return file;
}

File File::create_truncated(const char* name)
{
    return File(::open(name, O_RDWR | O_CREAT | O_TRUNC | O_BINARY, 0666));
}

File File::open_for_update(const char* name)
{
    return File(::open(name, O_RDWR | O_CREAT | O_BINARY, 0666));
}

bool File::close()
{
    if (fd_ < 0) {
        return false;
    }
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
}

std::size_t DescriptorSource::read(std::span<char> into)
{
    for (;;) {
        const auto n = ::read(fd_, into.data(), into.size());
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR) {
            return 0;
        }
    }
}

bool DescriptorSink::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const auto n = ::write(fd_, bytes.data(), bytes.size());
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

void prepare_console()
{
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

} // namespace zt
