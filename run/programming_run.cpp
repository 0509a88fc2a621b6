#include "run/programming_run.hpp"

#include "convert/conversion.hpp"
#include "image/image_file.hpp"
#include "platform/file_io.hpp"
#include "platform/text_bytes.hpp"

#include <cerrno>
#include <string>
#include <string_view>

namespace zt {

namespace {

// ztprog's messages carry no program name.
int finish(BufferedWriter& out, BufferedWriter& errors, int status)
{
    return finish_run(out, errors, status, exit_failure, "");
}

// The reason beside an "Error ... file" line, on standard error: "ZT310.bin: cannot write:
// Permission denied".
void tell_failure(BufferedWriter& errors, std::string_view file, std::string_view what, int error)
{
    errors.put_line(std::string(file) + ": cannot " + std::string(what) + ": " +
                    system_message(error != 0 ? error : EIO));
}

// An image whose creation, write or close failed: "Error writing file: ZT310.bin", and why.
void tell_not_written(BufferedWriter& out, BufferedWriter& errors, std::string_view file,
                      const ImageFile& image)
{
    out.put_line("Error writing file: " + std::string(file));
    tell_failure(errors, file, "write", image.error());
}

// Reads the list into the image and closes both. Gives false, having said why on `out`, when
// the list could not be read to its end (nor behind it as far as ztprog looks there) or closed,
// or the image could not be written. A list whose read or close failed may not be the list
// that is there: its entries, its early end or the byte 26 that cuts it.
bool convert(const Model& model, File& list_file, ImageFile& image, BufferedWriter& out,
             BufferedWriter& errors, std::uint64_t& programmed_count)
{
    DescriptorSource source(list_file.fd());
    ChannelListReader list;
    list.open(source);
    const ConversionEnd end = convert_list(list, image, out, errors, model);
    programmed_count = end.programmed_count;
    const int read_error =
        end.ending.reason == ListEnd::read_error ? end.ending.error : end.rest_error;
    const bool read_whole = end.ending.reason != ListEnd::read_error && end.rest_error == 0;
    const bool closed = list_file.close();
    const int close_error = errno;
    const bool written = image.close();
    if (!read_whole || !closed) {
        out.put_line("Error reading file: " + std::string(model.list_file));
        if (!read_whole) {
            tell_failure(errors, model.list_file, "read", read_error);
        } else {
            tell_failure(errors, model.list_file, "close", close_error);
        }
    }
    if (!written) {
        tell_not_written(out, errors, model.image_file, image);
    }
    return read_whole && closed && written;
}

} // namespace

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

    const std::optional<Model> model = ask_model(out, in);
    if (!model) {
        out.end_line();
        out.put_line("No model selected.");
        return finish(out, errors, exit_failure);
    }
    const std::string image_file(model->image_file);
    const std::string list_file_name(model->list_file);
    ImageFile image;
    image.create_blank(image_file.c_str());

    File list_file = File::open_for_reading(list_file_name.c_str());
    if (!list_file.valid()) {
        const int reason = errno;
        const bool written = image.close();
        out.put_line("Error opening file: " + list_file_name);
        tell_failure(errors, list_file_name, "open", reason);
        if (!written) {
            tell_not_written(out, errors, image_file, image);
        }
        return finish(out, errors, exit_failure);
    }
    std::uint64_t programmed_count = 0;
    if (!convert(*model, list_file, image, out, errors, programmed_count)) {
        return finish(out, errors, exit_failure);
    }
    print_report(out, model->name, programmed_count);
    return finish(out, errors, exit_success);
}

std::optional<Model> ask_model(BufferedWriter& out, ConsoleInput& in)
{
    for (;;) {
        out.put(prompt_text);
        out.flush();
        AnswerNumber answer;
        if (!in.scan_line([&answer](char c) { answer.take(c); })) {
            return std::nullopt;
        }
        if (const std::optional<Model> model = model_for_answer(answer.value())) {
            return model;
        }
    }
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
    if (stage_ == Stage::digits && text_bytes::is_digit(c)) {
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

} // namespace zt
