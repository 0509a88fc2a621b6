#include "platform/file_io.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#ifdef _WIN32
#include <io.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace zt {

namespace {

// How many bytes one read or write may ask for. The Windows C runtime counts them in an unsigned
// int and answers in an int; a longer request is served in several turns by the loops below.
#ifdef _WIN32
using transfer_count = unsigned int;
constexpr auto largest_transfer = static_cast<std::size_t>(std::numeric_limits<int>::max());
#else
using transfer_count = std::size_t;
constexpr auto largest_transfer = static_cast<std::size_t>(std::numeric_limits<ssize_t>::max());
#endif

transfer_count transfer_size(std::size_t wanted)
{
    return static_cast<transfer_count>(std::min(wanted, largest_transfer));
}

} // namespace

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
        const auto n = ::read(fd_, into.data(), transfer_size(into.size()));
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

WholeFile read_whole_file(const char* name)
{
    const File file = File::open_for_reading(name);
    if (!file.valid()) {
        return {{}, std::strerror(errno)};
    }
    WholeFile whole;
    std::array<char, 64 * 1024> block{};
    for (;;) {
        const auto n = ::read(file.fd(), block.data(), transfer_size(block.size()));
        if (n > 0) {
            whole.bytes.append(block.data(), static_cast<std::size_t>(n));
        } else if (n == 0) {
            return whole;
        } else if (errno != EINTR) {
            return {{}, std::strerror(errno)};
        }
    }
}

WholeFile read_whole_source(ByteSource& source)
{
    WholeFile whole;
    std::array<char, 64 * 1024> block{};
    while (const std::size_t n = source.read(block)) {
        whole.bytes.append(block.data(), n);
    }
    return whole;
}

void use_binary_mode([[maybe_unused]] int fd)
{
#ifdef _WIN32
    ::_setmode(fd, O_BINARY);
#endif
}

bool is_terminal(int fd)
{
    return ::isatty(fd) != 0;
}

namespace {

// A standard descriptor that the program was started without would be handed to the first file
// it opens, and console text would then be written into the image. Each missing one is taken by
// /dev/null opened for reading only: reads meet the end and writes fail, just as on a closed
// descriptor, but no file of the program can land there.
void hold_standard_descriptors()
{
#ifdef F_GETFD
    for (int fd = standard_input; fd <= standard_error; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        const int held = ::open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
#endif
}

} // namespace

void prepare_console()
{
    hold_standard_descriptors();
#ifdef SIGPIPE
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
#endif
#ifdef _WIN32
    // Answers are read byte for byte, so that the program's own rules, not the C runtime's, say
    // what a CR or a byte 26 does. Console text goes out in text mode, where every "\n" becomes
    // CR LF as on the device's own system.
    ::_setmode(standard_input, _O_BINARY);
    ::_setmode(standard_output, _O_TEXT);
    ::_setmode(standard_error, _O_TEXT);
#endif
}

} // namespace zt
