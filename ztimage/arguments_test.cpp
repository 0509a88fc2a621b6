/*
 * Pins down how command lines are read, through tables of accepted and refused lines and a walk
 * over the command table itself. The accepted cases compare the whole parsed command, the refused
 * ones the exact error text, so a change of wording in a message must be made here as well. The
 * walk builds its command lines from each row, so a new row is tested without a new case.
 */
#include "ztimage/arguments.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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
        // Ends the test on failure, because the lines below dereference the command. The label
        // reads words[0], so a case in this table needs at least one word.
        ASSERT_TRUE(parsed.command) << c.words[0] << ": " << parsed.error;
        EXPECT_EQ(parsed.command->kind, c.kind) << c.words[0];
        EXPECT_EQ(parsed.command->raw, c.raw) << c.words[0];
        EXPECT_EQ(parsed.command->files, c.files) << c.words[0];
    }
}

// Every row of the command table is a command that the line takes, with its row, and stands
// in the usage and the help.
TEST(CommandTable, GivesEachCommandItsParseItsUsageAndItsHelp)
{
    const std::string usage = usage_text();
    const std::string help = commands_help();
    for (const CommandRow& row : command_rows()) {
        std::vector<std::string_view> words{row.name};
        // Builds exactly as many files as the row asks for. The names differ from "-", so the rule
        // about standard input stays out of play.
        for (std::size_t i = 0; i < row.files; ++i) {
            words.push_back(i == 0 ? "a" : "b");
        }
        const ParsedArguments parsed = parse_arguments(words);
        ASSERT_TRUE(parsed.command) << row.name << ": " << parsed.error;
        // Compares addresses, not contents: the parser must hand out the table's own row, not a
        // copy.
        EXPECT_EQ(parsed.command->row, &row);
        EXPECT_EQ(parsed.command->kind, row.kind);
        // One file more than the row allows: for two files the line becomes "a b c", and the error
        // must be the row's own text.
        words.push_back("c");
        EXPECT_EQ(parse_arguments(words).error, row.files_wanted);
        const std::string form =
            "ztimage " + std::string(row.name) + " " + std::string(row.synopsis);
        EXPECT_NE(usage.find(form + "\n"), std::string::npos) << form;
        EXPECT_NE(help.find("  " + std::string(row.name) + " " + std::string(row.synopsis) + "  "),
                  std::string::npos)
            << row.name;
        EXPECT_NE(row.handler, nullptr);
    }
    // One line end for each row and one more, so a stray or missing usage line fails even when
    // every form above was found.
    EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'),
              static_cast<std::ptrdiff_t>(command_rows().size() + 1));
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
    // The label is the expected error rather than the first word, since the first case has no
    // words at all.
    for (const auto& [words, error] : cases) {
        const ParsedArguments parsed = parse_arguments(words);
        EXPECT_FALSE(parsed.command) << error;
        EXPECT_EQ(parsed.error, error);
    }
}

} // namespace
} // namespace zt
