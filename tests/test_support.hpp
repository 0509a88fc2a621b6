// Helpers shared by the tests: hex text for byte comparisons, scratch directories, files.
#pragma once

#include "platform/byte_stream.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZT_UNDER_ADDRESS_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(ZT_UNDER_ADDRESS_SANITIZER)
#define ZT_UNDER_ADDRESS_SANITIZER
#endif

namespace zt::test {

// True in the sanitizer build, whose programs are built with AddressSanitizer too: dynamic, with
// terabytes of shadow memory mapped and a runtime that makes system calls of its own.
#ifdef ZT_UNDER_ADDRESS_SANITIZER
inline constexpr bool sanitized_programs = true;
#else
inline constexpr bool sanitized_programs = false;
#endif

// "F0 F1 FC" for the bytes {0xF0, 0xF1, 0xFC}: the notation failures are easiest to read in.
std::string hex(std::span<const std::uint8_t> bytes);
std::string hex(std::string_view bytes);

// A piece of text as a C string literal would spell it, quotes and all, so that a CR, a byte
// 26 or any other control character shows.
std::string spelled(std::string_view text);

// Where two byte strings first part: the first byte that differs, or the length of the shorter
// where one begins the other.
std::size_t first_difference(std::string_view a, std::string_view b);

// Equal texts; else the first line where they part, spelled out, with both lengths. (A whole
// long output would drown the difference.)
::testing::AssertionResult same_text(std::string_view actual, std::string_view expected);

// Equal bytes; else the first 16-byte slot where they part, in hex, with both lengths.
::testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected);

// `count` blank slots: 16 x count bytes of 0xFF. The blank image is blank_slots(256).
std::string blank_slots(std::size_t count);
inline const std::string blank_image(4096, '\xFF');

// A new directory under the system's temporary directory (scratch_<system>.cpp).
std::filesystem::path make_scratch_directory();

// A fresh directory under the system's temporary directory, removed with all it holds.
class ScratchDir {
public:
    ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(std::string_view name) const
    {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

// The current directory set to `dir` for the life of the object.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::filesystem::path& dir);
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;
    ~CurrentDirectory();

private:
    std::filesystem::path previous_;
};

void write_file(const std::filesystem::path& path, std::string_view bytes);
std::string read_file(const std::filesystem::path& path);

// The bytes of `text` handed out at most `chunk` at a time, so that every boundary inside a
// line gets its turn; then the end, or, with a `failure` (an errno value), a read that fails
// with it, as a failing disk would.
class ChunkedSource final : public ByteSource {
public:
    ChunkedSource(std::string_view text, std::size_t chunk, int failure = 0)
        : rest_(text), chunk_(chunk), failure_(failure)
    {
    }
    ReadResult read(std::span<char> into) override;

private:
    std::string_view rest_;
    std::size_t chunk_;
    int failure_;
};

} // namespace zt::test
