#include "tests/test_support.hpp"

#include "tests/program_runner.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#ifdef _WIN32
#include <random>
#endif

namespace zt::test {

namespace {

#ifdef _WIN32
// Windows has no mkdtemp: try random names until one is new; creating the directory is the test.
std::filesystem::path make_scratch_directory()
{
    const auto base = std::filesystem::temp_directory_path();
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto dir = base / ("ztprog-test-" + std::to_string(entropy()));
        std::error_code error;
        if (std::filesystem::create_directory(dir, error)) {
            return dir;
        }
    }
    throw std::runtime_error("cannot make a scratch directory");
}
#else
std::filesystem::path make_scratch_directory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ztprog-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch directory");
    }
    return pattern;
}
#endif

} // namespace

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
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

CurrentDirectory::CurrentDirectory(const std::filesystem::path& dir)
    : previous_(std::filesystem::current_path())
{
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
    while (in.read(block.data(), block.size()) || in.gcount() > 0) {
        bytes.append(block.data(), static_cast<std::size_t>(in.gcount()));
    }
    return bytes;
}

ReadResult ChunkedSource::read(std::span<char> into)
{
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
