#include "ztimage/tool.hpp"

#include "channels/channel_record.hpp"
#include "image/image_slots.hpp"
#include "inspect/text.hpp"
#include "platform/file_io.hpp"
#include "ztimage/arguments.hpp"
#include "ztimage/commands.hpp"

#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#ifndef ZT_VERSION
#define ZT_VERSION "unknown"
#endif

namespace zt {

namespace {

std::string help_text()
{
    return "ztimage: show, list, check and compare ZT310 and ZT870 channel images and lists\n"
           "\n" +
           commands_help() +
           "\n"
           "A file named - is standard input. A value read from an image is its step count times " +
           std::to_string(step_size) + "\n(plus " + std::to_string(first_value_base) +
           " for the first value): the one multiple of the step that gives those bytes.\n"
           "Exit status: 0 fine, 1 findings or differences, 2 usage or I/O error. See "
           "ztimage(1).\n";
}

// A file named on the command line: "-" is standard input.
class Operand {
public:
    Operand(const std::string& word, ByteSource& input) : word_(word), input_(input) {}

    // As diagnostics about its contents name it.
    [[nodiscard]] std::string name() const { return is_input() ? "<stdin>" : word_; }
    // As a failure to read it names it.
    [[nodiscard]] std::string reading_name() const { return is_input() ? "standard input" : word_; }
    // The source of its bytes; nothing, with errno saying why, when the file cannot be opened.
    ByteSource* open()
    {
        if (is_input()) {
            return &input_;
        }
        file_ = File::open_for_reading(word_.c_str());
        if (!file_.valid()) {
            return nullptr;
        }
        source_.emplace(file_.fd());
        return &*source_;
    }
    // Puts an opened file back at its start, so that it is read again from there; false for
    // standard input, and for a file that cannot be (a pipe).
    bool rewind() { return !is_input() && source_ && seek_to(file_.fd(), 0); }
    // Lets go of an opened file; false, with errno saying why, when its close failed.
    bool close() { return !file_.valid() || file_.close(); }

private:
    [[nodiscard]] bool is_input() const { return word_ == "-"; }

    std::string word_;
    ByteSource& input_;
    File file_;
    std::optional<DescriptorSource> source_;
};

// What the hints about a file given for an image are made of.
struct ImageTraits {
    bool empty = false;
    bool looks_like_an_image = false;

    explicit ImageTraits(std::span<const std::uint8_t> image)
        : empty(image.empty()), looks_like_an_image(zt::looks_like_an_image(image))
    {
    }
    ImageTraits() = default;
};

// A file given for an image that is read in blocks, twice where it can be: once for its length
// and its hints, which are told before any difference, and once for the comparison. One that
// cannot be read again from its start (standard input, a pipe) is held, as show holds its image.
struct StreamedImage {
    StreamedImage(const std::string& word, ByteSource& input) : operand(word, input) {}

    Operand operand;
    ImageTraits traits;
    NamedImage held; // its bytes only
    std::optional<MemorySource> held_source;
    ByteSource* source = nullptr;
};

class Tool {
public:
    explicit Tool(const StandardStreams& streams)
        : input_(streams.input), out_(streams.output, streams.output_is_terminal),
          errors_(streams.errors, streams.errors_is_terminal)
    {
    }

    int run(std::span<const std::string_view> words);

private:
    int run_command(const Command& command);
    int run_on_list(const Command& command, CommandInput& input);
    int run_on_streams(const Command& command, CommandInput& input);
    // Reads the images of the command; false, having said why, when one cannot be read.
    bool read_images(const Command& command, std::vector<NamedImage>& images);
    bool read_whole(Operand& operand, ByteSource& source, std::string& bytes);
    bool look_through(Operand& operand, ByteSource& source, ImageTraits& traits);
    void hint_at_no_image(std::string_view name, const ImageTraits& traits);
    bool cannot_read(const Operand& operand, int error);
    // Closes the file of `operand`; false, having said why, when that failed.
    bool close(Operand& operand);
    bool too_long(const Operand& operand);
    int finish(int status)
    {
        return finish_run(out_, errors_, status, status_failure, "ztimage: ");
    }

    ByteSource& input_;
    BufferedWriter out_;
    BufferedWriter errors_;
};

int Tool::run(std::span<const std::string_view> words)
{
    const ParsedArguments parsed = parse_arguments(words);
    if (!parsed.command) {
        errors_.put_line("ztimage: " + parsed.error);
        errors_.put(usage_text());
        return finish(status_failure);
    }
    return finish(run_command(*parsed.command));
}

int Tool::run_command(const Command& command)
{
    if (command.kind == CommandKind::help) {
        out_.put(help_text());
        out_.end_line();
        out_.put(usage_text());
        return status_fine;
    }
    if (command.kind == CommandKind::version) {
        out_.put_line("ztimage " ZT_VERSION);
        return status_fine;
    }
    CommandInput input{command.raw, {}, {}, nullptr, {}, out_, errors_};
    if (command.row->operands == Operands::list) {
        return run_on_list(command, input);
    }
    if (command.row->operands == Operands::image_streams) {
        return run_on_streams(command, input);
    }
    if (!read_images(command, input.images)) {
        return status_failure;
    }
    return command.row->handler(input).status;
}

// A list is read as a stream, however long it is.
int Tool::run_on_list(const Command& command, CommandInput& input)
{
    Operand operand(command.files.front(), input_);
    input.list = operand.open();
    if (input.list == nullptr) {
        cannot_read(operand, errno);
        return status_failure;
    }
    input.list_name = operand.name();
    const CommandResult result = command.row->handler(input);
    if (result.read_error != 0) {
        cannot_read(operand, result.read_error);
        return status_failure;
    }
    return close(operand) ? result.status : status_failure;
}

// The images are looked through in turn, and all of their hints given, before they are compared
// a block at a time; a failed read while comparing is told as any other.
int Tool::run_on_streams(const Command& command, CommandInput& input)
{
    std::array<std::optional<StreamedImage>, 2> images; // each stays where its source points
    for (std::size_t i = 0; i < images.size(); ++i) {
        StreamedImage& image = images[i].emplace(command.files[i], input_);
        ByteSource* source = image.operand.open();
        if (source == nullptr) {
            cannot_read(image.operand, errno);
            return status_failure;
        }
        if (image.operand.rewind()) {
            if (!look_through(image.operand, *source, image.traits)) {
                return status_failure;
            }
            image.source = source;
            continue;
        }
        if (!read_whole(image.operand, *source, image.held.bytes)) {
            return status_failure;
        }
        image.traits = ImageTraits(image.held.view());
        image.source = &image.held_source.emplace(image.held.bytes);
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        hint_at_no_image(images[i]->operand.name(), images[i]->traits);
        input.streams[i] = {images[i]->operand.name(), images[i]->source};
    }
    const CommandResult result = command.row->handler(input);
    if (result.read_error != 0) {
        cannot_read(images[result.failed_file]->operand, result.read_error);
        return status_failure;
    }
    bool closed = true;
    for (auto& image : images) {
        closed = close(image->operand) && closed;
    }
    return closed ? result.status : status_failure;
}

bool Tool::read_images(const Command& command, std::vector<NamedImage>& images)
{
    for (const std::string& word : command.files) {
        Operand operand(word, input_);
        ByteSource* source = operand.open();
        if (source == nullptr) {
            return cannot_read(operand, errno);
        }
        std::string bytes;
        if (!read_whole(operand, *source, bytes) || !close(operand)) {
            return false;
        }
        images.push_back({operand.name(), std::move(bytes)});
    }
    for (const NamedImage& image : images) {
        hint_at_no_image(image.name, ImageTraits(image.view()));
    }
    return true;
}

// Reads the image of `operand` whole into `bytes`; false, having said why, when it cannot be
// read or is longer than any image.
bool Tool::read_whole(Operand& operand, ByteSource& source, std::string& bytes)
{
    BoundedBytes read = read_at_most(source, largest_image_size);
    if (read.error != 0) {
        return cannot_read(operand, read.error);
    }
    if (read.longer) {
        return too_long(operand);
    }
    bytes = std::move(read.bytes);
    return true;
}

// Reads the image of `operand` through, a block at a time, for what its hints say, and puts it
// back at its start; false, having said why, as read_whole().
bool Tool::look_through(Operand& operand, ByteSource& source, ImageTraits& traits)
{
    SlotReader slots(source);
    for (auto slot = slots.next(); !slot.empty() && slots.length() <= largest_image_size;
         slot = slots.next()) {
        traits.looks_like_an_image = traits.looks_like_an_image || looks_like_an_image(slot);
    }
    traits.empty = slots.length() == 0;
    if (slots.error() != 0) {
        return cannot_read(operand, slots.error());
    }
    if (slots.length() > largest_image_size) {
        return too_long(operand);
    }
    if (!operand.rewind()) {
        return cannot_read(operand, errno != 0 ? errno : EIO);
    }
    return true;
}

bool Tool::too_long(const Operand& operand)
{
    complain(errors_, operand.reading_name(),
             "is longer than any image (" + std::to_string(largest_image_size) + " bytes)");
    return false;
}

// Says that `operand` cannot be read, with the system's reason; false, to be given on.
bool Tool::cannot_read(const Operand& operand, int error)
{
    complain(errors_, operand.reading_name(), "cannot read: " + system_message(error));
    return false;
}

bool Tool::close(Operand& operand)
{
    if (operand.close()) {
        return true;
    }
    complain(errors_, operand.reading_name(), "cannot close: " + system_message(errno));
    return false;
}

// A list or another file given for an image shows at once, whatever the subcommand says.
void Tool::hint_at_no_image(std::string_view name, const ImageTraits& traits)
{
    if (traits.empty) {
        complain(errors_, name, "the file is empty; is this a channel image?");
    } else if (!traits.looks_like_an_image) {
        complain(errors_, name, "no slot is blank or well-formed; is this a channel image?");
    }
}

} // namespace

int run_ztimage(std::span<const std::string_view> words, const StandardStreams& streams)
{
    Tool tool(streams);
    return tool.run(words);
}

int run_ztimage(int argc, const char* const* argv)
{
    use_binary_mode(standard_input);
    use_binary_mode(standard_output);
    const std::vector<std::string_view> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    ProcessStreams process;
    StandardStreams streams = process.streams();
    streams.output_is_terminal = false; // a table or a list goes out in blocks, even to a terminal
    return run_ztimage(words, streams);
}

} // namespace zt
