// Scratch directories on a POSIX system.
#include "tests/test_support.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace zt::test {

std::filesystem::path make_scratch_directory()
{
    // mkdtemp writes its random characters over the six trailing X's in place, so the pattern must
    // be a writable string, not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "ztprog-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch directory");
    }
    return pattern;
}

} // namespace zt::test
