// The DOS services the programs use, each one int 21h call. A pointer handed to DOS is an offset
// in the data segment, where DS points: every object of the program lives there, so none needs
// a segment of its own.
//
// A service that fails sets the carry flag and gives the DOS error code in AX; each call below
// returns that code as its `error` (0 for success).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zt::dos {

struct Answer {
    std::uint16_t value = 0; // AX after the call: a handle, a count, a word of the answer
    std::uint16_t error = 0; // the DOS error code when the call failed, else 0
};

// The DOS error codes the programs tell apart.
inline constexpr std::uint16_t error_file_not_found = 0x02;
inline constexpr std::uint16_t error_path_not_found = 0x03;
inline constexpr std::uint16_t error_too_many_open_files = 0x04;
inline constexpr std::uint16_t error_access_denied = 0x05;
inline constexpr std::uint16_t error_invalid_handle = 0x06;
inline constexpr std::uint16_t error_not_enough_memory = 0x08;
inline constexpr std::uint16_t error_invalid_drive = 0x0F;
inline constexpr std::uint16_t error_write_protected = 0x13;
inline constexpr std::uint16_t error_disk_full = 0x27;

enum class OpenMode : std::uint8_t { read = 0, write = 1, read_write = 2 };

Answer open_file(const char* name, OpenMode mode); // 3Dh
Answer create_file(const char* name);              // 3Ch, an empty file with no attributes
Answer close_file(std::uint16_t handle);           // 3Eh
Answer read_file(std::uint16_t handle, void* into, std::uint16_t count);        // 3Fh
Answer write_file(std::uint16_t handle, const void* from, std::uint16_t count); // 40h
// Moves the position to `offset` from the start (42h, AL 0), from where it is (AL 1) or from the
// end (AL 2), and gives the new position.
struct Position {
    std::uint32_t offset = 0;
    std::uint16_t error = 0;
};
Position seek_from_start(std::uint16_t handle, std::uint32_t offset);
Position seek_from_current(std::uint16_t handle, std::int32_t offset);
Position seek_from_end(std::uint16_t handle, std::int32_t offset);
// The device information word of a handle (44h, AL 0); bit 7 set for a device.
Answer device_information(std::uint16_t handle);
inline constexpr std::uint16_t is_device = 0x80;
// A file's attributes (43h, AL 0); bit 4 set for a directory.
Answer file_attributes(const char* name);
inline constexpr std::uint16_t attribute_directory = 0x10;
// Ends the program with `status` (4Ch), for IF ERRORLEVEL to see.
[[noreturn]] void exit_program(std::uint8_t status);

// The largest count one read or write may ask for; a longer one is served in turns.
inline constexpr std::size_t largest_transfer = 0xFE00;

} // namespace zt::dos
