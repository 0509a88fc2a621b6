// The standard streams made ready for a run on Windows.
#include "platform/standard_streams.hpp"

#include <fcntl.h>
#include <io.h>

namespace zt {

// The standard handles are not held here (the C runtime has no F_GETFD to find a missing one),
// and there is no signal for a closed reader to turn off.
void prepare_standard_streams([[maybe_unused]] unsigned hold)
{
    // Input is read byte for byte, so that the program's own rules, not the C runtime's, say
    // what a CR or a byte 26 does. Console text goes out in text mode, where every "\n" becomes
    // CR LF as on the device's own system.
    ::_setmode(standard_input, _O_BINARY);
    ::_setmode(standard_output, _O_TEXT);
    ::_setmode(standard_error, _O_TEXT);
}

} // namespace zt
