// The command line of ztimage:
//
//   ztimage show [--raw] IMAGE.bin
//   ztimage list IMAGE.bin
//   ztimage check LIST.prg
//   ztimage diff OLD.bin NEW.bin
//   ztimage --help | --version
//
// Options may stand anywhere after the program's name; "--" ends them, and "-" names standard
// input.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zt {

enum class CommandKind : std::uint8_t { help, version, show, list, check, diff };

struct Command {
    CommandKind kind = CommandKind::help;
    bool raw = false;               // show the bytes of every slot
    std::vector<std::string> files; // the operands after the command's name
};

// What the words after the program's name ask for; `error` says what is wrong when there is no
// command.
struct ParsedArguments {
    std::optional<Command> command;
    std::string error;
};

ParsedArguments parse_arguments(std::span<const std::string_view> words);

// The synopsis, as the usage error and the help show it.
extern const std::string_view usage_text;

} // namespace zt
