/*
 * Turns bytes into readable failure text and gives the tests their files, directories and a byte
 * source that can fail. Both comparisons succeed at once on equal input; otherwise
 * first_difference gives the offset from which they work out the line or 16-byte slot to print.
 * The directory classes change the system in their constructors and undo it in their destructors,
 * where errors are dropped.
 */
#include "tests/test_support.hpp"

#include "tests/program_runner.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace zt::test {

std::string hex(std::span<const std::uint8_t> bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t b : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

std::string hex(std::string_view bytes)
{
    return hex(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

ScratchDir::ScratchDir() : path_(make_scratch_directory()) {}

ScratchDir::~ScratchDir()
{
    // The overload with an error code is used because an exception leaving a destructor would end
    // the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

CurrentDirectory::CurrentDirectory(const std::filesystem::path& dir)
    : previous_(std::filesystem::current_path())
{
    // The current directory belongs to the whole process, so nested objects must end in reverse
    // order. If this call throws, the destructor does not run and nothing needs restoring.
    std::filesystem::current_path(dir);
}

CurrentDirectory::~CurrentDirectory()
{
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

void write_file(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    std::array<char, 65536> block{};
    // A short last read sets the fail state yet leaves bytes in gcount: 70000 bytes come as 65536,
    // then 4464, then 0, which ends the loop. A file that cannot be opened gives an empty string.
    while (in.read(block.data(), block.size()) || in.gcount() > 0) {
        bytes.append(block.data(), static_cast<std::size_t>(in.gcount()));
    }
    return bytes;
}

// A piece of text as a C string literal would spell it, so that a CR or a byte 26 shows.
std::string spelled(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string shown = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') {
            shown += "\\r";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '"' || c == '\\') {
            shown += '\\';
            shown += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 0x0F];
        } else {
            shown += c;
        }
    }
    return shown + '"';
}

// Where two different byte strings first part: the first byte that differs, or the length of
// the shorter where one begins the other.
std::size_t first_difference(std::string_view a, std::string_view b)
{
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                    a.begin());
}

// Equal texts; else the first line where they part, spelled out, with both lengths. (A whole
// long output would drown the difference, and GoogleTest's own line diff of two texts costs the
// product of their line counts.)
::testing::AssertionResult same_text(std::string_view actual, std::string_view expected)
{
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    const std::size_t at = first_difference(actual, expected);
    const std::size_t last_line_end = actual.substr(0, at).rfind('\n');
    // Both texts are the same before `at`, so this line start holds for the expected text too. For
    // "a\nb\n" against "a\nc\n", `at` and `from` are both 2, and the line number is 1 + 1 = 2.
    const std::size_t from = last_line_end == std::string_view::npos ? 0 : last_line_end + 1;
    const auto line_at = [from](std::string_view text) {
        const std::size_t end = text.find('\n', from);
        return spelled(text.substr(from, end == std::string_view::npos ? end : end + 1 - from));
    };
    const auto line =
        std::count(actual.begin(), actual.begin() + static_cast<std::ptrdiff_t>(from), '\n') + 1;
    return ::testing::AssertionFailure()
           << "line " << line << " is " << line_at(actual) << ", expected " << line_at(expected)
           << " (" << actual.size() << " bytes, expected " << expected.size() << ")";
}

// Equal files; else the first slot where they part, in hex, with both lengths.
::testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected)
{
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    const std::size_t at = first_difference(actual, expected);
    // Rounds down to the start of a slot: offset 4100 gives 4096. A string that ends exactly there
    // shows no bytes.
    const std::size_t slot = at / 16 * 16;
    return ::testing::AssertionFailure()
           << "byte " << at << " differs; bytes " << slot << " on are "
           << hex(actual.substr(std::min(slot, actual.size()), 16)) << ", expected "
           << hex(expected.substr(std::min(slot, expected.size()), 16)) << " (" << actual.size()
           << " bytes, expected " << expected.size() << ")";
}

std::string blank_slots(std::size_t count)
{
    return std::string(16 * count, '\xFF');
}

ReadResult ChunkedSource::read(std::span<char> into)
{
    // The failure comes only once the text is used up: five bytes with a chunk of 2 come as 2, 2
    // and 1, then 0 with failure_. The chunk must be at least 1, or the text never advances.
    if (rest_.empty() && !into.empty()) {
        return {0, failure_};
    }
    const std::size_t n = std::min({into.size(), rest_.size(), chunk_});
    std::memcpy(into.data(), rest_.data(), n);
    rest_.remove_prefix(n);
    return {n, 0};
}

std::string compared_name(std::string name)
{
    if (names_in_capitals) {
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    }
    return name;
}

std::filesystem::path entry_named(const std::filesystem::path& dir, const std::string& name)
{
    // The entry is returned with its spelling on disk. The directory test comes first because
    // directory_iterator throws on anything else; without a match the plain path is returned,
    // whether or not it exists.
    if (names_in_capitals && std::filesystem::is_directory(dir)) {
        for (const auto& item : std::filesystem::directory_iterator(dir)) {
            if (compared_name(item.path().filename().string()) == compared_name(name)) {
                return item.path();
            }
        }
    }
    return dir / name;
}

} // namespace zt::test
