#include "run/programming_run.hpp"

#include "image/image_file.hpp"
#include "platform/file_io.hpp"

#include <array>
#include <charconv>
#include <cstring>
#include <string>

namespace zt {

namespace {

constexpr std::array<std::string_view, 2> model_names{"ZT310", "ZT870"};

// "XX  " for every byte value, as the four bytes of one word: an echo line is sixteen
// overlapping four-byte stores, three bytes apart, out of one table.
constexpr auto hex_groups = [] {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::array<std::array<char, 4>, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        table[b] = {digits[b >> 4], digits[b & 0x0F], ' ', ' '};
    }
    return table;
}();

template <typename Number> void put_number(ConsoleOutput& out, Number n)
{
    std::array<char, 24> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), n);
    out.put({text.data(), static_cast<std::size_t>(result.ptr - text.data())});
}

void put_line(ConsoleOutput& out, std::string_view text)
{
    out.put(text);
    out.end_line();
}

int finish(ConsoleOutput& out, ConsoleOutput& errors, int status)
{
    out.flush();
    if (out.failed()) {
        put_line(errors, "standard output: write failed");
        status = exit_failure;
    }
    errors.flush();
    return status;
}

} // namespace

void warn_no_slot(ConsoleOutput& warnings, std::string_view image_name, std::int16_t channel)
{
    warnings.put(image_name);
    warnings.put(": channel ");
    put_number(warnings, channel);
    put_line(warnings, " has no slot; its record was not stored");
}

int run_programming()
{
    prepare_console();
    DescriptorSource input(standard_input);
    DescriptorSink output(standard_output);
    DescriptorSink errors(standard_error);
    return run_programming({input, output, is_terminal(standard_output), errors});
}

int run_programming(const ConsoleStreams& streams)
{
    ConsoleOutput out(streams.output, streams.output_is_terminal);
    ConsoleOutput errors(streams.errors, true);
    ConsoleInput in(streams.input);

    const auto model_name = ask_model(out, in);
    if (!model_name) {
        out.end_line();
        put_line(out, "No model selected.");
        return finish(out, errors, exit_failure);
    }
    const std::string list_name = std::string(*model_name) + ".prg";
    const std::string image_name = std::string(*model_name) + ".bin";

    ImageFile image;
    image.create_blank(image_name.c_str());

    ChannelListReader list;
    if (!list.open(list_name.c_str())) {
        image.close();
        put_line(out, "Error opening file: " + list_name);
        return finish(out, errors, exit_failure);
    }
    const std::uint64_t programmed_count = convert_list(list, image, out, errors, image_name);
    list.close();

    if (!image.close()) {
        put_line(out, "Error writing file: " + image_name);
        return finish(out, errors, exit_failure);
    }
    print_report(out, *model_name, programmed_count);
    return finish(out, errors, exit_success);
}

std::optional<std::string_view> ask_model(ConsoleOutput& out, ConsoleInput& in)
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

void echo_record(ConsoleOutput& out, const ChannelRecord& record)
{
    constexpr std::size_t line_size = 3 * std::tuple_size_v<ChannelRecord>;
    char* const line = out.reserve(line_size + 1); // the last store reaches one byte further
#pragma GCC unroll 16
    for (std::size_t i = 0; i < record.size(); ++i) {
        std::memcpy(line + 3 * i, hex_groups[record[i]].data(), 4);
    }
    out.commit(line_size);
    out.end_line();
}

void print_report(ConsoleOutput& out, std::string_view model_name, std::uint64_t programmed_count)
{
    out.end_line();
    out.put(model_name);
    put_line(out, ": Processing Succesfully Completed !");
    out.put("Channels Programmed: ");
    put_number(out, programmed_count);
    out.end_line();
}

} // namespace zt
