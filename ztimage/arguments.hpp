// The command line of ztimage: a subcommand of the table in ztimage/commands.hpp and its
// files, or --help or --version alone.
//
// Options may stand anywhere after the program's name; "--" ends them, and "-" names standard
// input.
#pragma once

#include "ztimage/commands.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zt {

struct Command {
    CommandKind kind = CommandKind::help;
    bool raw = false;                // show the bytes of every slot
    std::vector<std::string> files;  // the operands after the command's name
    const CommandRow* row = nullptr; // the subcommand's row; none for help and version
};

// What the words after the program's name ask for; `error` says what is wrong when there is no
// command.
struct ParsedArguments {
    std::optional<Command> command;
    std::string error;
};

ParsedArguments parse_arguments(std::span<const std::string_view> words);

} // namespace zt
