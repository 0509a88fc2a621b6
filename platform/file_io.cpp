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
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

} // namespace zt
