/*
 * Turns the words after the program's name into either one command or one error text. A single
 * pass sorts them into options and operands, and may already return for help, version or an
 * unknown option. Only then is the first operand looked up in the command table, whose row says
 * how many files must follow. The first failed check returns, so the order of the checks decides
 * which message the user sees.
 */
#include "ztimage/arguments.hpp"

#include <algorithm>

namespace zt {

namespace {

ParsedArguments usage_error(std::string error)
{
    return {std::nullopt, std::move(error)};
}

ParsedArguments just(CommandKind kind)
{
    return {Command{kind, false, {}, nullptr}, {}};
}

// The version and the help command answer alone: a word beside them is a slip worth telling.
ParsedArguments alone(CommandKind kind, std::string_view word,
                      std::span<const std::string_view> words)
{
    // The size is that of the whole line, options included, so "help --raw" fails here too.
    if (words.size() != 1) {
        return usage_error(std::string(word) + " takes nothing else");
    }
    return just(kind);
}

} // namespace

ParsedArguments parse_arguments(std::span<const std::string_view> words)
{
    std::vector<std::string> operands;
    bool raw = false;
    bool options_ended = false;
    for (const std::string_view word : words) {
        if (options_ended || word == "-" || !word.starts_with('-')) {
            operands.emplace_back(word);
        } else if (word == "--") {
            options_ended = true;
        } else if (word == "--help" || word == "-h") {
            return just(CommandKind::help); // wherever it stands, as a way to ask for help
        } else if (word == "--version") {
            return alone(CommandKind::version, word, words);
        } else if (word == "--raw") {
            raw = true;
        } else {
            // Words are judged left to right: in "diff --bogus --help" this error comes before the
            // help is seen.
            return usage_error("unknown option '" + std::string(word) + "'");
        }
    }
    if (operands.empty()) {
        return usage_error("no command given");
    }
    if (operands.front() == "help") {
        return alone(CommandKind::help, "help", words);
    }
    for (const CommandRow& row : command_rows()) {
        if (operands.front() != row.name) {
            continue;
        }
        // With the name gone only files remain, so "diff a b" leaves 2 to compare with row.files.
        operands.erase(operands.begin());
        if (operands.size() != row.files) {
            return usage_error(std::string(row.files_wanted));
        }
        if (raw && row.kind != CommandKind::show) {
            return usage_error("--raw goes with show only");
        }
        if (std::count(operands.begin(), operands.end(), "-") > 1) {
            return usage_error("standard input can be only one of the two images");
        }
        return {Command{row.kind, raw, std::move(operands), &row}, {}};
    }
    return usage_error("unknown command '" + operands.front() + "'");
}

} // namespace zt
