// Runs a fuzz harness over files, without libFuzzer: every file named, and every file in each
// directory named, in name order. This keeps the harnesses building and passing with the
// ordinary tests under any compiler. A run that found no input fails, so a wrong path cannot
// pass as a clean corpus.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs_named(const std::vector<fs::path>& names)
{
    std::vector<fs::path> inputs;
    for (const fs::path& name : names) {
        if (!fs::is_directory(name)) {
            inputs.push_back(name);
            continue;
        }
        std::vector<fs::path> files;
        for (const auto& item : fs::directory_iterator(name)) {
            if (item.is_regular_file()) {
                files.push_back(item.path());
            }
        }
        std::sort(files.begin(), files.end());
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    return inputs;
}

bool run_one(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    std::array<char, 65536> block{};
    while (in.read(block.data(), block.size()) || in.gcount() > 0) {
        bytes.append(block.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (!in.eof()) {
        std::fprintf(stderr, "%s: cannot be read\n", path.string().c_str());
        return false;
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> names;
    for (int i = 1; i < argc; ++i) {
        names.emplace_back(argv[i]);
    }
    const std::vector<fs::path> inputs = inputs_named(names);
    std::size_t ran = 0;
    for (const fs::path& input : inputs) {
        if (run_one(input)) {
            ++ran;
        }
    }
    std::printf("%zu of %zu inputs ran\n", ran, inputs.size());
    return ran != 0 && ran == inputs.size() ? 0 : 1;
}
