#include "ztimage/arguments.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zt {
namespace {

struct ArgumentCase {
    std::vector<std::string_view> words;
    CommandKind kind;
    bool raw;
    std::vector<std::string> files;
};

TEST(ParseArguments, TakesEachCommandWithItsFilesAndOptions)
{
    const std::vector<ArgumentCase> cases = {
        {{"show", "a.bin"}, CommandKind::show, false, {"a.bin"}},
        {{"show", "--raw", "a.bin"}, CommandKind::show, true, {"a.bin"}},
        {{"--raw", "show", "a.bin"}, CommandKind::show, true, {"a.bin"}},
        {{"show", "a.bin", "--raw"}, CommandKind::show, true, {"a.bin"}},
        {{"list", "-"}, CommandKind::list, false, {"-"}},
        {{"check", "--", "-odd.prg"}, CommandKind::check, false, {"-odd.prg"}},
        {{"diff", "old.bin", "-"}, CommandKind::diff, false, {"old.bin", "-"}},
        {{"--help"}, CommandKind::help, false, {}},
        {{"-h"}, CommandKind::help, false, {}},
        {{"help"}, CommandKind::help, false, {}},
        {{"show", "--help"}, CommandKind::help, false, {}},
        {{"--version"}, CommandKind::version, false, {}},
    };
    for (const auto& c : cases) {
        const ParsedArguments parsed = parse_arguments(c.words);
        ASSERT_TRUE(parsed.command) << c.words[0] << ": " << parsed.error;
        EXPECT_EQ(parsed.command->kind, c.kind) << c.words[0];
        EXPECT_EQ(parsed.command->raw, c.raw) << c.words[0];
        EXPECT_EQ(parsed.command->files, c.files) << c.words[0];
    }
}

TEST(ParseArguments, SaysWhatIsWrongWithAnyOtherCommandLine)
{
    const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
        {{}, "no command given"},
        {{"--raw"}, "no command given"},
        {{"shwo", "a.bin"}, "unknown command 'shwo'"},
        {{"ZT310.bin"}, "unknown command 'ZT310.bin'"},
        {{"show", "-r", "a.bin"}, "unknown option '-r'"},
        {{"diff", "--bogus", "--help"}, "unknown option '--bogus'"},
        {{"show"}, "show takes one image file"},
        {{"show", "a.bin", "b.bin"}, "show takes one image file"},
        {{"list"}, "list takes one image file"},
        {{"check"}, "check takes one list file, or - for standard input"},
        {{"diff", "a.bin"}, "diff takes two image files"},
        {{"diff", "a.bin", "b.bin", "c.bin"}, "diff takes two image files"},
        {{"list", "--raw", "a.bin"}, "--raw goes with show only"},
        {{"diff", "-", "-"}, "standard input can be only one of the two images"},
    };
    for (const auto& [words, error] : cases) {
        const ParsedArguments parsed = parse_arguments(words);
        EXPECT_FALSE(parsed.command) << error;
        EXPECT_EQ(parsed.error, error);
    }
}

} // namespace
} // namespace zt
