#include "ztimage/arguments.hpp"

#include <array>

namespace zt {

const std::string_view usage_text = "usage: ztimage show [--raw] IMAGE.bin\n"
                                    "       ztimage list IMAGE.bin\n"
                                    "       ztimage check LIST.prg\n"
                                    "       ztimage diff OLD.bin NEW.bin\n"
                                    "       ztimage --help | --version\n";

namespace {

struct CommandShape {
    std::string_view name;
    CommandKind kind;
    std::size_t files;
    std::string_view files_wanted; // said when the count is wrong
};

constexpr std::array<CommandShape, 4> commands{{
    {"show", CommandKind::show, 1, "show takes one image file"},
    {"list", CommandKind::list, 1, "list takes one image file"},
    {"check", CommandKind::check, 1, "check takes one list file, or - for standard input"},
    {"diff", CommandKind::diff, 2, "diff takes two image files"},
}};

ParsedArguments usage_error(std::string error)
{
    return {std::nullopt, std::move(error)};
}

ParsedArguments just(CommandKind kind)
{
    return {Command{kind, false, {}}, {}};
}

// The version and the help command answer alone: a word beside them is a slip worth telling.
ParsedArguments alone(CommandKind kind, std::string_view word,
                      std::span<const std::string_view> words)
{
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
            return usage_error("unknown option '" + std::string(word) + "'");
        }
    }
    if (operands.empty()) {
        return usage_error("no command given");
    }
    if (operands.front() == "help") {
        return alone(CommandKind::help, "help", words);
    }
    for (const CommandShape& shape : commands) {
        if (operands.front() != shape.name) {
            continue;
        }
        operands.erase(operands.begin());
        if (operands.size() != shape.files) {
            return usage_error(std::string(shape.files_wanted));
        }
        if (raw && shape.kind != CommandKind::show) {
            return usage_error("--raw goes with show only");
        }
        if (shape.kind == CommandKind::diff && operands[0] == "-" && operands[1] == "-") {
            return usage_error("standard input can be only one of the two images");
        }
        return {Command{shape.kind, raw, std::move(operands)}, {}};
    }
    return usage_error("unknown command '" + operands.front() + "'");
}

} // namespace zt
