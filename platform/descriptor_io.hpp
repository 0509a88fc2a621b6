// What the file_io.cpp of the folders whose calls are POSIX's (posix, the browser's, windows) share
// beside file_io.hpp, in platform/descriptor_io.cpp.
#pragma once

#include "platform/file_io.hpp"

namespace zt {

// An open file as open_for_reading gives it back: closed, with errno EISDIR, when it is a
// directory, and closed, with the system's errno, when the system cannot say what it is.
File refused_if_directory(File file);

} // namespace zt
