#include "ztimage/tool.hpp"

#include "platform/file_io.hpp"
#include "run/console.hpp"
#include "ztimage/arguments.hpp"
#include "ztimage/check.hpp"
#include "ztimage/decode.hpp"
#include "ztimage/diff.hpp"
#include "ztimage/list.hpp"
#include "ztimage/show.hpp"
#include "ztimage/text.hpp"

#include <string>
#include <vector>

#ifndef ZT_VERSION
#define ZT_VERSION "unknown"
#endif

namespace zt {

namespace {

constexpr std::string_view help_text =
    "ztimage: show, list, check and compare ZT310 and ZT870 channel images and lists\n"
    "\n"
    "  show [--raw] IMAGE.bin  the image's slots as a table: channel, first value, second\n"
    "                          value; --raw adds each slot's 16 bytes\n"
    "  list IMAGE.bin          the channel list from which ztprog makes the image again\n"
    "  check LIST.prg          what ztprog will do with a list that its author may not expect\n"
    "  diff OLD.bin NEW.bin    every channel whose slot differs, with both readings\n"
    "\n"
    "A file named - is standard input. A value read from an image is its canonical reading,\n"
    "the one value that encodes back to the same bytes, not the text the list held.\n"
    "Exit status: 0 fine, 1 findings or differences, 2 usage or I/O error. See ztimage(1).\n";

// A file named on the command line, read whole.
struct Input {
    std::string name; // as diagnostics name it
    WholeFile file;

    [[nodiscard]] std::span<const std::uint8_t> bytes() const
    {
        return {reinterpret_cast<const std::uint8_t*>(file.bytes.data()), file.bytes.size()};
    }
};

Input load(const std::string& operand, ByteSource& input)
{
    if (operand == "-") {
        return {"<stdin>", read_whole_source(input)};
    }
    return {operand, read_whole_file(operand.c_str())};
}

class Tool {
public:
    explicit Tool(const ToolStreams& streams)
        : input_(streams.input), out_(streams.output, false),
          errors_(streams.errors, streams.errors_to_terminal)
    {
    }

    int run(std::span<const std::string_view> words);

private:
    int run_command(const Command& command);
    // Reads the files of the command; false, having said why, when one cannot be read.
    bool load_all(const Command& command);
    void hint_at_no_image(const Input& image);
    int finish(int status);

    ByteSource& input_;
    ConsoleOutput out_;
    ConsoleOutput errors_;
    std::vector<Input> inputs_;
};

int Tool::run(std::span<const std::string_view> words)
{
    const ParsedArguments parsed = parse_arguments(words);
    if (!parsed.command) {
        put_line(errors_, "ztimage: " + parsed.error);
        errors_.put(usage_text);
        return finish(tool_trouble);
    }
    return finish(run_command(*parsed.command));
}

int Tool::run_command(const Command& command)
{
    switch (command.kind) {
    case CommandKind::help:
        out_.put(help_text);
        out_.end_line();
        out_.put(usage_text);
        return tool_fine;
    case CommandKind::version:
        put_line(out_, "ztimage " ZT_VERSION);
        return tool_fine;
    default:
        break;
    }
    if (!load_all(command)) {
        return tool_trouble;
    }
    const Input& first = inputs_.front();
    switch (command.kind) {
    case CommandKind::show:
        return show_image(first.bytes(), command.raw, out_);
    case CommandKind::list:
        return list_image(first.bytes(), first.name, out_, errors_);
    case CommandKind::check:
        return check_status(check_list(first.file.bytes, first.name, errors_));
    default:
        break;
    }
    return diff_images(first.bytes(), inputs_.back().bytes(), out_);
}

bool Tool::load_all(const Command& command)
{
    for (const std::string& operand : command.files) {
        inputs_.push_back(load(operand, input_));
        const Input& loaded = inputs_.back();
        if (!loaded.file.read()) {
            complain(errors_, loaded.name, "cannot read: " + loaded.file.error);
            return false;
        }
    }
    if (command.kind != CommandKind::check) {
        for (const Input& image : inputs_) {
            hint_at_no_image(image);
        }
    }
    return true;
}

// A list or another file given for an image shows at once, whatever the subcommand says.
void Tool::hint_at_no_image(const Input& image)
{
    if (image.file.bytes.empty()) {
        complain(errors_, image.name, "the file is empty; is this a channel image?");
    } else if (!looks_like_an_image(image.bytes())) {
        complain(errors_, image.name, "no slot is blank or well-formed; is this a channel image?");
    }
}

int Tool::finish(int status)
{
    out_.flush();
    if (out_.failed()) {
        complain(errors_, "standard output", "write failed");
        status = tool_trouble;
    }
    errors_.flush();
    return status;
}

} // namespace

int run_ztimage(std::span<const std::string_view> words, const ToolStreams& streams)
{
    Tool tool(streams);
    return tool.run(words);
}

int run_ztimage(int argc, const char* const* argv)
{
    use_binary_mode(standard_input);
    use_binary_mode(standard_output);
    const std::vector<std::string_view> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    DescriptorSource input(standard_input);
    DescriptorSink output(standard_output);
    DescriptorSink errors(standard_error);
    return run_ztimage(words, {input, output, errors, is_terminal(standard_error)});
}

} // namespace zt
