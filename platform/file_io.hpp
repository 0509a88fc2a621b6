// Files and descriptors: the one place that speaks to the operating system about them.
//
// Every file is opened in binary mode, so no C runtime decides what a line end or a byte 26 is:
// the readers above apply the program's own rules to the bytes as they are.
#pragma once

#include "platform/byte_stream.hpp"

#include <string>

namespace zt {

// An open file descriptor, closed when the object goes. Move-only.
class File {
public:
    File() = default;
    explicit File(int fd) : fd_(fd) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();

    // Opens an existing file for reading only. Fails (an invalid File, errno saying why) when
    // the name is missing, unreadable or a directory.
    static File open_for_reading(const char* name);
    // Opens a file for reading and writing, creating it when it is missing; an existing file
    // keeps its bytes until they are written over.
    static File open_for_update(const char* name);

    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    [[nodiscard]] int fd() const { return fd_; }
    // Closes the descriptor; false when the system reports a failure (or nothing was open).
    bool close();

private:
    int fd_ = -1;
};

// Reads a descriptor that someone else owns. A read interrupted by a signal is made again; a
// failure is reported with the system's errno.
class DescriptorSource final : public ByteSource {
public:
    explicit DescriptorSource(int fd) : fd_(fd) {}
    ReadResult read(std::span<char> into) override;

private:
    int fd_;
};

// Writes to a descriptor that someone else owns, continuing short writes and retrying writes
// interrupted by a signal.
class DescriptorSink final : public ByteSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    bool write(std::string_view bytes) override;

private:
    int fd_;
};

// Sets the descriptor's position to `offset` bytes from the start of the file.
bool seek_to(int fd, long offset);

// Cuts a regular file that is longer than `size` bytes down to `size`. Anything else, a shorter
// file or a device, is left as it is; false only when the cut fails.
bool shorten_to(int fd, long size);

bool is_terminal(int fd);

// The system's words for an errno value ("No such file or directory").
std::string system_message(int error);

// Sets a standard descriptor to binary mode where the system has a text mode (Windows), so that
// no byte of an image or of a list is translated; elsewhere nothing needs doing.
void use_binary_mode(int fd);

constexpr int standard_input = 0;
constexpr int standard_output = 1;
constexpr int standard_error = 2;

} // namespace zt
