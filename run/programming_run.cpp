#include "run/programming_run.hpp"

#include "image/image_file.hpp"
#include "platform/file_io.hpp"

#include <array>
#include <string>

namespace zt {

namespace {

constexpr std::array<std::string_view, 2> model_names{"ZT310", "ZT870"};

// ztprog's messages carry no program name.
int finish(BufferedWriter& out, BufferedWriter& errors, int status)
{
    return finish_run(out, errors, status, exit_failure, "");
}

// A model's two files, in the current directory: "%s.prg" and "%s.bin" of its name.
struct ModelFiles {
    explicit ModelFiles(std::string_view model_name)
        : list(std::string(model_name) + ".prg"), image(std::string(model_name) + ".bin")
    {
    }
    std::string list;
    std::string image;
};

// Reads the list into the image and closes both. Gives false, having said why on `out`, when
// the list could not be read to its end or the image could not be written.
bool convert(const ModelFiles& files, File& list_file, ImageFile& image, BufferedWriter& out,
             BufferedWriter& errors, std::uint64_t& programmed_count)
{
    DescriptorSource source(list_file.fd());
    ChannelListReader list;
    list.open(source);
    programmed_count = convert_list(list, image, out, errors, files.image);
    const bool read_whole = list.ending().reason != ListEnd::read_error;
    list.close();
    list_file.close(); // nothing was written to it, so a failing close loses nothing
    const bool written = image.close();
    if (!read_whole) {
        out.put_line("Error reading file: " + files.list);
    }
    if (!written) {
        out.put_line("Error writing file: " + files.image);
    }
    return read_whole && written;
}

} // namespace

void warn_no_slot(BufferedWriter& warnings, std::string_view image_name, std::int16_t channel)
{
    warnings.put(image_name);
    warnings.put(": channel ");
    warnings.put_number(channel);
    warnings.put_line(" has no slot; its record was not stored");
}

int run_programming()
{
    prepare_standard_streams(hold_all_standard_descriptors);
    ProcessStreams process;
    return run_programming(process.streams());
}

int run_programming(const StandardStreams& streams)
{
    BufferedWriter out(streams.output, streams.output_is_terminal);
    BufferedWriter errors(streams.errors, true);
    ConsoleInput in(streams.input);

    const auto model_name = ask_model(out, in);
    if (!model_name) {
        out.end_line();
        out.put_line("No model selected.");
        return finish(out, errors, exit_failure);
    }
    const ModelFiles files(*model_name);
    ImageFile image;
    image.create_blank(files.image.c_str());

    File list_file = File::open_for_reading(files.list.c_str());
    if (!list_file.valid()) {
        image.close();
        out.put_line("Error opening file: " + files.list);
        return finish(out, errors, exit_failure);
    }
    std::uint64_t programmed_count = 0;
    if (!convert(files, list_file, image, out, errors, programmed_count)) {
        return finish(out, errors, exit_failure);
    }
    print_report(out, *model_name, programmed_count);
    return finish(out, errors, exit_success);
}

std::optional<std::string_view> ask_model(BufferedWriter& out, ConsoleInput& in)
{
    for (;;) {
        out.put(prompt_text);
        out.flush();
        AnswerNumber answer;
        if (!in.scan_line([&answer](char c) { answer.take(c); })) {
            return std::nullopt;
        }
        const std::int16_t number = answer.value();
        if (number == 1 || number == 2) {
            return model_names[static_cast<std::size_t>(number - 1)];
        }
    }
}

std::int16_t parse_answer(std::string_view answer)
{
    AnswerNumber number;
    for (const char c : answer) {
        number.take(c);
    }
    return number.value();
}

void AnswerNumber::take(char c)
{
    if (stage_ == Stage::blanks) {
        if (c == ' ' || c == '\t') {
            return;
        }
        stage_ = Stage::digits;
        if (c == '-' || c == '+') {
            negative_ = c == '-';
            return;
        }
    }
    if (stage_ == Stage::digits && c >= '0' && c <= '9') {
        digits_ = static_cast<std::uint16_t>(digits_ * 10u + static_cast<unsigned>(c - '0'));
        return;
    }
    stage_ = Stage::done;
}

std::int16_t AnswerNumber::value() const
{
    // The wrapping is done on the unsigned 16 bits, then read as signed.
    const auto bits = negative_ ? static_cast<std::uint16_t>(0u - digits_) : digits_;
    return static_cast<std::int16_t>(bits);
}

void print_report(BufferedWriter& out, std::string_view model_name, std::uint64_t programmed_count)
{
    out.end_line();
    out.put(model_name);
    out.put_line(": Processing Succesfully Completed !");
    out.put("Channels Programmed: ");
    out.put_number(programmed_count);
    out.end_line();
}

} // namespace zt
