// The model answer over arbitrary bytes: AnswerNumber, taking them one at a time, against a plain
// computation of the same rule, and the whole dialogue of ask_model against the answer lines the
// bytes hold.
#include "fuzz/fuzz_support.hpp"
#include "run/programming_run.hpp"

#include <optional>
#include <vector>

namespace {

using zt::fuzz::require;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The rule as a person would work it out: skip spaces and TABs, take one sign, gather the digits
// keeping only the remainder by 65536, negate, and read 32768 and up as negative.
std::int16_t straightforward_answer(std::string_view answer)
{
    std::size_t i = 0;
    while (i < answer.size() && (answer[i] == ' ' || answer[i] == '\t')) {
        ++i;
    }
    std::int64_t sign = 1;
    if (i < answer.size() && (answer[i] == '-' || answer[i] == '+')) {
        sign = answer[i] == '-' ? -1 : 1;
        ++i;
    }
    std::int64_t value = 0;
    for (; i < answer.size() && is_digit(answer[i]); ++i) {
        value = (value * 10 + (answer[i] - '0')) % 65536;
    }
    value = (sign * value + 65536) % 65536;
    return static_cast<std::int16_t>(value < 32768 ? value : value - 65536);
}

// The answer lines of an input: its text split at each LF, a last line without its LF included
// when it holds anything.
std::vector<std::string_view> answer_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        lines.push_back(text.substr(0, lf));
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    }
    return lines;
}

struct Dialogue {
    std::optional<std::string_view> model;
    std::size_t prompts = 0;
};

// What ask_model must give: the first line whose number is 1 or 2 chooses, with one prompt for
// every line up to it; with no such line, one more prompt meets the end of the input.
Dialogue expected_dialogue(std::string_view bytes)
{
    const std::string text = zt::fuzz::text_of(bytes);
    const auto lines = answer_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::int16_t number = straightforward_answer(lines[i]);
        if (number == 1 || number == 2) {
            return {number == 1 ? "ZT310" : "ZT870", i + 1};
        }
    }
    return {std::nullopt, lines.size() + 1};
}

void check_dialogue(std::string_view bytes, std::size_t piece)
{
    const Dialogue expected = expected_dialogue(bytes);
    zt::fuzz::PieceSource source(bytes, piece);
    zt::ConsoleInput in(source);
    zt::StringSink sink;
    std::optional<std::string_view> model;
    {
        zt::BufferedWriter out(sink, false);
        if (const auto chosen = zt::ask_model(out, in)) {
            model = chosen->name;
        }
    }
    require(model == expected.model, "the first answer of 1 or 2 chooses the model");
    require(sink.text().size() == expected.prompts * zt::prompt_text.size(),
            "one prompt for each answer line read");
    for (std::size_t at = 0; at < sink.text().size(); at += zt::prompt_text.size()) {
        require(sink.text().compare(at, zt::prompt_text.size(), zt::prompt_text) == 0,
                "the dialogue prints the prompt and nothing else");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = zt::fuzz::as_text(data, size);
    zt::AnswerNumber number;
    for (const char c : bytes) {
        number.take(c);
    }
    require(number.value() == straightforward_answer(bytes),
            "the answer's number wraps to 16 bits");
    check_dialogue(bytes, bytes.size() + 1);
    check_dialogue(bytes, 3);
    return 0;
}
