// The standard streams made ready for a run, on POSIX systems and on Windows.
#include "platform/standard_streams.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#ifdef _WIN32
#include <io.h>
#endif

namespace zt {

namespace {

// Each missing descriptor is taken by /dev/null opened for reading only: reads meet the end and
// writes fail, just as on a closed descriptor, but no file of the program can land there.
void hold_standard_descriptors([[maybe_unused]] unsigned hold)
{
#ifdef F_GETFD
    for (int fd = standard_input; fd <= standard_error; ++fd) {
        if ((hold >> fd & 1u) == 0 || ::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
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

void prepare_standard_streams(unsigned hold)
{
    hold_standard_descriptors(hold);
#ifdef SIGPIPE
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
#endif
#ifdef _WIN32
    // Input is read byte for byte, so that the program's own rules, not the C runtime's, say
    // what a CR or a byte 26 does. Console text goes out in text mode, where every "\n" becomes
    // CR LF as on the device's own system.
    ::_setmode(standard_input, _O_BINARY);
    ::_setmode(standard_output, _O_TEXT);
    ::_setmode(standard_error, _O_TEXT);
#endif
}

} // namespace zt
