/*
 * Refills scan_line()'s buffer; the first empty read ends input for good.
 */
#include "run/console_input.hpp"

namespace zt {

bool ConsoleInput::fill()
{
    if (ended_) {
        return false;
    }
    end_ = source_.read(buffer_).size;
    pos_ = 0;
    ended_ = end_ == 0;
    return !ended_;
}

} // namespace zt
