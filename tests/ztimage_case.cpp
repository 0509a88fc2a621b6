#include "tests/ztimage_case.hpp"

#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace zt::test {

namespace fs = std::filesystem;

std::vector<ZtimageCase> runs_here(const std::vector<ZtimageCase>& table)
{
    std::vector<ZtimageCase> cases;
    std::copy_if(table.begin(), table.end(), std::back_inserter(cases),
                 [](const ZtimageCase& c) { return (c.not_on & this_build) == 0; });
    return cases;
}

void expect_run(const ZtimageCase& run_case)
{
    const ScratchDir dir;
    for (const auto& [name, bytes] : run_case.files) {
        write_file(dir / name, bytes);
    }
    for (const std::string& name : run_case.directories) {
        fs::create_directory(dir / name);
    }
    for (const auto& [name, target] : run_case.links) {
        fs::create_symlink(target, dir / name);
    }
    ProgramRun run;
    run.program = ZTIMAGE_PATH;
    run.arguments = run_case.arguments;
    run.directory = dir.path();
    run.input = run_case.input;
    run.close_input = run_case.input_closed;
    if (run_case.input_is_the_directory) {
        run.input_path = dir.path();
    }
    run.output_path = run_case.output_path;
    run.errors_path = run_case.errors_path;
    const ProgramResult result = run_program(run);
    EXPECT_EQ(result.signal, 0) << "the program did not end by itself";
    EXPECT_TRUE(same_text(result.out, run_case.out));
    EXPECT_TRUE(same_text(result.err, error_lines(run_case.err)));
    EXPECT_EQ(result.status, run_case.status);
}

} // namespace zt::test
