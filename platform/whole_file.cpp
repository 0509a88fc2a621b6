/*
 * Gathers a named file or a byte source into one string, 64 KiB at a time; a named file that fails
 * comes back with no bytes and the system's reason.
 */
#include "platform/whole_file.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef _WIN32
#include <io.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace zt {

namespace {

WholeFile failure(int error_number)
{
    return {{}, std::strerror(error_number)};
}

} // namespace

WholeFile read_whole_file(const char* name)
{
    const int fd = ::open(name, O_RDONLY | O_BINARY);
    if (fd < 0) {
        return failure(errno);
    }
    WholeFile file;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // The message is made before close(), which could change errno.
        file = failure(errno);
    } else if (S_ISDIR(info.st_mode)) {
        // POSIX lets a directory be opened for reading, so it is caught here.
        file = failure(EISDIR);
    } else {
        std::array<char, 64 * 1024> block{};
        for (;;) {
            const auto n = ::read(fd, block.data(), static_cast<unsigned>(block.size()));
            if (n > 0) {
                file.bytes.append(block.data(), static_cast<std::size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                // Replaces the whole result, so bytes already gathered are dropped; after EINTR
                // the loop reads again instead.
                file = failure(errno);
                break;
            }
        }
    }
    ::close(fd);
    return file;
}

WholeFile read_whole_source(ByteSource& source)
{
    WholeFile file;
    std::array<char, 64 * 1024> block{};
    while (const std::size_t n = source.read(block)) {
        file.bytes.append(block.data(), n);
    }
    return file;
}

void use_binary_mode([[maybe_unused]] int fd)
{
#ifdef _WIN32
    ::_setmode(fd, O_BINARY);
#endif
}

} // namespace zt
