// Files and descriptors on DOS: a descriptor is a DOS file handle, and every call is one DOS
// service (dos_services.hpp). A DOS error code is turned into the errno value that names the same
// failure elsewhere, so that the messages above read as on every other system.
#include "platform/file_io.hpp"

#include "platform/dos/dos_services.hpp"
#include "platform/dos/held_handles.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

namespace zt {

namespace {

// Standard output and error start in text mode, as a DOS C runtime's do: each LF written goes out
// as CR LF. use_binary_mode() takes a handle out of it.
std::array<bool, 3> text_output{false, true, true};
std::array<bool, 3> held{};

bool is_standard(int fd)
{
    return fd >= 0 && static_cast<std::size_t>(fd) < held.size();
}

bool in_text_mode(int fd)
{
    return is_standard(fd) && text_output[static_cast<std::size_t>(fd)];
}

std::uint16_t handle_of(int fd)
{
    return static_cast<std::uint16_t>(fd);
}

std::uint16_t transfer_size(std::size_t wanted)
{
    return static_cast<std::uint16_t>(std::min(wanted, dos::largest_transfer));
}

bool is_directory(const char* name)
{
    const dos::Answer attributes = dos::file_attributes(name);
    return attributes.error == 0 && (attributes.value & dos::attribute_directory) != 0;
}

// The errno value for a DOS error code. DOS refuses to open a directory as it refuses a file it
// may not write: a directory is told as one, as elsewhere.
int errno_for(std::uint16_t error, const char* name = nullptr)
{
    switch (error) {
    case dos::error_file_not_found:
    case dos::error_path_not_found:
    case dos::error_invalid_drive:
        return ENOENT;
    case dos::error_too_many_open_files:
        return EMFILE;
    case dos::error_access_denied:
        return name != nullptr && is_directory(name) ? EISDIR : EACCES;
    case dos::error_invalid_handle:
        return EBADF;
    case dos::error_not_enough_memory:
        return ENOMEM;
    case dos::error_write_protected:
        return EROFS;
    case dos::error_disk_full:
        return ENOSPC;
    default:
        return EIO;
    }
}

File failed_open(std::uint16_t error, const char* name)
{
    errno = errno_for(error, name);
    return File();
}

// Writes all of `bytes` as they are; false, errno saying why, when DOS fails or takes none (a
// full disk).
bool write_all(std::uint16_t handle, std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::uint16_t count = transfer_size(bytes.size());
        const dos::Answer written = dos::write_file(handle, bytes.data(), count);
        if (written.error != 0 || written.value == 0) {
            errno = written.error != 0 ? errno_for(written.error) : ENOSPC;
            return false;
        }
        bytes.remove_prefix(written.value);
    }
    return true;
}

// On the stack while a block of text is written: half a writer's block of 4 KiB (cmake/dos.cmake).
constexpr std::size_t text_stage_size = 2048;

// Text with each LF as CR LF, put together in a stage and written a stage at a time: one DOS call
// for many lines, not one for each line's plain run and another for its CR LF.
class TextStage {
public:
    explicit TextStage(std::uint16_t handle) : handle_(handle) {}

    // Adds `part`, writing out each stage it fills; false when a write fails.
    bool put(std::string_view part)
    {
        while (!part.empty()) {
            if (used_ == stage_.size() && !flush()) {
                return false;
            }
            const std::size_t n = std::min(part.size(), stage_.size() - used_);
            std::memcpy(stage_.data() + used_, part.data(), n);
            used_ += n;
            part.remove_prefix(n);
        }
        return true;
    }
    // Writes out what the stage holds; false when the write fails.
    bool flush()
    {
        const std::size_t n = std::exchange(used_, 0);
        return n == 0 || write_all(handle_, {stage_.data(), n});
    }

private:
    std::uint16_t handle_;
    std::size_t used_ = 0;
    std::array<char, text_stage_size> stage_;
};

bool write_text(std::uint16_t handle, std::string_view bytes)
{
    TextStage stage(handle);
    for (;;) {
        const std::size_t lf = bytes.find('\n');
        if (lf == std::string_view::npos) {
            return stage.put(bytes) && stage.flush();
        }
        if (!stage.put(bytes.substr(0, lf)) || !stage.put("\r\n")) {
            return false;
        }
        bytes.remove_prefix(lf + 1);
    }
}

} // namespace

void dos::mark_held(int fd)
{
    if (is_standard(fd)) {
        held[static_cast<std::size_t>(fd)] = true;
    }
}

bool dos::is_held(int fd)
{
    return is_standard(fd) && held[static_cast<std::size_t>(fd)];
}

File File::open_for_reading(const char* name)
{
    const dos::Answer opened = dos::open_file(name, dos::OpenMode::read);
    return opened.error != 0 ? failed_open(opened.error, name) : File(opened.value);
}

// DOS opens only what exists: a missing file is created, empty, then used the same way.
File File::open_for_update(const char* name)
{
    dos::Answer opened = dos::open_file(name, dos::OpenMode::read_write);
    if (opened.error == dos::error_file_not_found) {
        opened = dos::create_file(name);
    }
    return opened.error != 0 ? failed_open(opened.error, name) : File(opened.value);
}

bool File::close()
{
    if (fd_ < 0) {
        return false;
    }
    const int fd = std::exchange(fd_, -1);
    return dos::close_file(handle_of(fd)).error == 0;
}

ReadResult DescriptorSource::read(std::span<char> into)
{
    if (dos::is_held(fd_)) {
        return {0, 0};
    }
    const dos::Answer got = dos::read_file(handle_of(fd_), into.data(), transfer_size(into.size()));
    if (got.error != 0) {
        return {0, errno_for(got.error)};
    }
    return {got.value, 0};
}

bool DescriptorSink::write(std::string_view bytes)
{
    if (dos::is_held(fd_)) {
        return false;
    }
    return in_text_mode(fd_) ? write_text(handle_of(fd_), bytes) : write_all(handle_of(fd_), bytes);
}

bool seek_to(int fd, long offset)
{
    const auto at = dos::seek_from_start(handle_of(fd), static_cast<std::uint32_t>(offset));
    return at.error == 0 && at.offset == static_cast<std::uint32_t>(offset);
}

// A write of no bytes cuts a DOS file at its position.
bool shorten_to(int fd, long size)
{
    const dos::Answer info = dos::device_information(handle_of(fd));
    if (info.error != 0) {
        return false;
    }
    if ((info.value & dos::is_device) != 0) {
        return true;
    }
    const auto end = dos::seek_from_end(handle_of(fd), 0);
    if (end.error != 0) {
        return false;
    }
    if (end.offset <= static_cast<std::uint32_t>(size)) {
        return true;
    }
    return seek_to(fd, size) && dos::write_file(handle_of(fd), nullptr, 0).error == 0;
}

bool is_terminal(int fd)
{
    const dos::Answer info = dos::device_information(handle_of(fd));
    return info.error == 0 && (info.value & dos::is_device) != 0;
}

std::string system_message(int error)
{
    switch (error) {
    case ENOENT:
        return "No such file or directory";
    case EACCES:
        return "Permission denied";
    case EISDIR:
        return "Is a directory";
    case EMFILE:
        return "Too many open files";
    case EBADF:
        return "Bad file descriptor";
    case ENOMEM:
        return "Cannot allocate memory";
    case EROFS:
        return "Read-only file system";
    case ENOSPC:
        return "No space left on device";
    case EIO:
        return "Input/output error";
    default:
        return "Unknown error " + std::to_string(error);
    }
}

void use_binary_mode(int fd)
{
    if (in_text_mode(fd)) {
        text_output[static_cast<std::size_t>(fd)] = false;
    }
}

} // namespace zt
