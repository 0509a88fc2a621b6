/*
 * Ties each subcommand's name to a small handler and makes the usage and help text from the same
 * table, so the two cannot disagree about names or operands. A handler is reached through the
 * pointer in its row, takes its operands out of the input, passes them on and turns what comes
 * back into a CommandResult.
 */
#include "ztimage/commands.hpp"

#include "inspect/check.hpp"
#include "inspect/diff.hpp"
#include "inspect/list.hpp"
#include "inspect/show.hpp"
#include "inspect/sum.hpp"
#include "inspect/text.hpp"

#include <algorithm>
#include <array>

namespace zt {

namespace {

CommandResult show(CommandInput& input)
{
    // front() needs an image to be there, so the row's count of one file must be met before this
    // runs.
    return {show_image(input.images.front().view(), input.raw, input.out)};
}

CommandResult list(CommandInput& input)
{
    const NamedImage& image = input.images.front();
    return {list_image(image.view(), image.name, input.out, input.errors)};
}

CommandResult check(CommandInput& input)
{
    const CheckOutcome outcome = check_list(*input.list, input.list_name, input.out);
    return {check_status(outcome.counts), outcome.read_error};
}

CommandResult diff(CommandInput& input)
{
    SlotReader before(*input.streams.front().source);
    SlotReader after(*input.streams.back().source);
    const int status = diff_images(before, after, input.streams.back().name, input.out);
    // Asked only after the comparison, which does the reading. When both files failed, the first
    // one's error is told; with no error, the file index 1 below means nothing.
    if (before.error() != 0) {
        return {status, before.error(), 0};
    }
    return {status, after.error(), 1};
}

CommandResult sum(CommandInput& input)
{
    return {sum_image(input.images.front().view(), input.out)};
}

// Row order is the order of the usage and the help. Raise the size with each new row: a size too
// large leaves a row with a null handler.
constexpr std::array<CommandRow, 5> rows{{
    {"show", CommandKind::show, "[--raw] IMAGE.bin",
     "the image's slots as a table: channel, first value, second\n"
     "value; --raw adds each slot's 16 bytes",
     Operands::images, 1, "show takes one image file", show},
    {"list", CommandKind::list, "IMAGE.bin",
     "the channel list from which ztprog makes the image again", Operands::images, 1,
     "list takes one image file", list},
    {"check", CommandKind::check, "LIST.prg",
     "what ztprog will do with a list that its author may not expect", Operands::list, 1,
     "check takes one list file, or - for standard input", check},
    {"diff", CommandKind::diff, "OLD.bin NEW.bin",
     "every channel whose slot differs, with both readings", Operands::image_streams, 2,
     "diff takes two image files", diff},
    {"sum", CommandKind::sum, "IMAGE.bin",
     "the image's length, its sum of bytes and its CRC-32, as a\n"
     "programmer shows them",
     Operands::images, 1, "sum takes one image file", sum},
}};

constexpr std::string_view usage_lead = "usage: ztimage ";
constexpr std::string_view help_indent = "  ";
constexpr std::size_t help_column = 26; // where the help of a command begins on its line

} // namespace

std::span<const CommandRow> command_rows()
{
    return rows;
}

std::string usage_text()
{
    std::string text;
    // 15 less 8 gives 7 blanks, the width of "usage: ", so later lines align under the first.
    const std::string indent(usage_lead.size() - std::string_view("ztimage ").size(), ' ');
    for (const CommandRow& row : rows) {
        text += text.empty() ? std::string(usage_lead) : indent + "ztimage ";
        text += std::string(row.name) + ' ' + std::string(row.synopsis) + '\n';
    }
    return text + indent + "ztimage --help | --version\n";
}

std::string commands_help()
{
    std::string text;
    for (const CommandRow& row : rows) {
        std::string line =
            std::string(help_indent) + std::string(row.name) + ' ' + std::string(row.synopsis);
        // The show row is 24 characters, so two blanks bring it exactly to column 26; a longer
        // synopsis would push its first help line further right.
        line.resize(std::max(line.size() + 2, help_column), ' ');
        std::string_view help = row.help;
        for (std::size_t lf = help.find('\n'); lf != std::string_view::npos; lf = help.find('\n')) {
            text += line + std::string(help.substr(0, lf)) + '\n';
            line = std::string(help_column, ' ');
            help.remove_prefix(lf + 1);
        }
        text += line + std::string(help) + '\n';
    }
    return text;
}

} // namespace zt
