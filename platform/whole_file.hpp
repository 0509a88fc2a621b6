// Whole files read at once, with the system's reason when they cannot be read: for a tool that
// looks at a file as a whole and must tell its user why it could not.
#pragma once

#include "platform/byte_stream.hpp"

#include <string>

namespace zt {

// The bytes of a file as they stand on disk, or why they could not be read.
struct WholeFile {
    std::string bytes;
    std::string error; // the system's reason ("No such file or directory"); empty when read

    [[nodiscard]] bool read() const { return error.empty(); }
};

// Reads all of the named file in binary mode. A directory is refused, as it holds no bytes.
WholeFile read_whole_file(const char* name);

// Reads all that `source` delivers. A source cannot tell a failure from its end, so this never
// fails.
WholeFile read_whole_source(ByteSource& source);

// Sets a standard descriptor to binary mode where the system has a text mode (Windows), so that
// no byte of an image or of a list is translated; elsewhere nothing needs doing.
void use_binary_mode(int fd);

} // namespace zt
