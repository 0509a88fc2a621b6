// The standard streams made ready for a run on a POSIX system.
#include "platform/standard_streams.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zt {

namespace {

// Each missing descriptor is taken by /dev/null opened for reading only: reads meet the end and
// writes fail, just as on a closed descriptor, but no file of the program can land there.
void hold_standard_descriptors(unsigned hold)
{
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
}

} // namespace

void prepare_standard_streams(unsigned hold)
{
    hold_standard_descriptors(hold);
    // A reader that goes away is a failed write, told like any other, not the end of the process.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
}

} // namespace zt
