// Scratch directories on Windows.
#include "tests/test_support.hpp"

#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace zt::test {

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

} // namespace zt::test
