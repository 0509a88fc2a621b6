// ztimage's subcommands, one row each: its name, its operands as the synopsis shows them, its
// help line, how many files it takes, and its handler. The usage, the help and the parsing of
// the command line are all made from this table, so a new subcommand is one new row (and its
// handler, and its words in man/ztimage.1, which a test holds to the usage).
#pragma once

#include "platform/buffered_writer.hpp"
#include "platform/byte_stream.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zt {

enum class CommandKind : std::uint8_t { help, version, show, list, check, diff, sum };

// A file given for an image, read whole.
struct NamedImage {
    std::string name; // as diagnostics about its contents name it
    std::string bytes;

    [[nodiscard]] std::span<const std::uint8_t> view() const
    {
        return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    }
};

// A file given for an image, read a block at a time.
struct ImageStream {
    std::string name; // as diagnostics about its contents name it
    ByteSource* source = nullptr;
};

// What a handler is given: its operands, opened or read, and where to write.
struct CommandInput {
    bool raw = false;                   // --raw was given
    std::vector<NamedImage> images;     // the images, for a command that reads images whole
    std::array<ImageStream, 2> streams; // the images, for a command that compares them in blocks
    ByteSource* list = nullptr;         // the list, for a command that reads a list
    std::string list_name;              // as diagnostics about the list name it
    BufferedWriter& out;
    BufferedWriter& errors;
};

// The status a handler gives (see tool.hpp), and, for a list or an image that could not be read
// to its end, the errno value that says why and which of the files it was.
struct CommandResult {
    int status = 0;
    int read_error = 0;
    std::size_t failed_file = 0;
};

// What a row's files are: images read whole, two images read in blocks, or a list.
enum class Operands : std::uint8_t { images, image_streams, list };

struct CommandRow {
    std::string_view name;
    CommandKind kind;
    std::string_view synopsis;     // the operands, as the usage shows them after the name
    std::string_view help;         // what the help says of it; an LF begins another line
    Operands operands;             // what its files are
    std::size_t files;             // how many
    std::string_view files_wanted; // said when the count is wrong
    CommandResult (*handler)(CommandInput& input);
};

// The subcommands in the order the usage and the help give them.
std::span<const CommandRow> command_rows();

// The usage: "usage: ztimage " and each row's name and synopsis, then the help and version
// options.
std::string usage_text();

// The help's list of commands: each row's name and synopsis, its help beside them.
std::string commands_help();

} // namespace zt
