// The standard streams made ready for a run on DOS. There is no signal for a closed reader, and
// standard output and error are already in text mode (see file_io.cpp), as the run wants them.
#include "platform/standard_streams.hpp"

#include "platform/dos/dos_services.hpp"
#include "platform/dos/held_handles.hpp"

namespace zt {

// Each missing handle is taken by the NUL device, so that no file of the program can land there,
// and marked held (held_handles.hpp). DOS gives the lowest free handle, so in ascending order each
// missing one is the one NUL lands on.
void prepare_standard_streams(unsigned hold)
{
    for (int fd = standard_input; fd <= standard_error; ++fd) {
        const auto handle = static_cast<std::uint16_t>(fd);
        if ((hold >> fd & 1u) == 0 ||
            dos::device_information(handle).error != dos::error_invalid_handle) {
            continue;
        }
        const dos::Answer held = dos::open_file("NUL", dos::OpenMode::read);
        if (held.error == 0 && held.value != handle) {
            dos::close_file(held.value);
        }
        dos::mark_held(fd);
    }
}

} // namespace zt
