/*
 * Checks how an answer line becomes a number and how the prompt loop turns that number into a
 * model or gives up at the end of the input. Text from a byte source passes through ConsoleInput
 * to ask_model(), and the prompts it prints gather in a StringSink, so that their number shows how
 * often an answer was asked for. AnswerNumber is also fed directly, without a console.
 */
#include "run/programming_run.hpp"

#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace zt {
namespace {

// The number of an answer line, its characters taken one at a time.
std::int16_t number_of(std::string_view answer)
{
    AnswerNumber number;
    for (const char c : answer) {
        number.take(c);
    }
    return number.value();
}

TEST(AnswerNumber, TakesTheNumberAtTheStartOfTheLine)
{
    // Digits wrap at 65536: "65537" leaves 1, and "-65535" negates 65535 to 1 in 16 bits. In "+-1"
    // the first sign ends the blanks, so the second is no digit and stops the number at 0.
    const struct {
        const char* answer;
        std::int16_t number;
    } cases[] = {
        {"1", 1},          {"2", 2},          {"  1", 1},   {"\t2", 2},
        {"+1", 1},         {"01", 1},         {"1abc", 1},  {"2 5", 2},
        {"0", 0},          {"3", 3},          {"-1", -1},   {"-2", -2},
        {"", 0},           {"abc", 0},        {"- 1", 0},   {"+-1", 0},
        {"--1", 0},        {"\v1", 0},        {"65537", 1}, {"-65535", 1},
        {"65538", 2},      {"32768", -32768}, {"-0", 0},    {"99999999999999999999", -1},
        {"6553600001", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(number_of(c.answer), c.number) << '"' << c.answer << '"';
    }
}

std::optional<std::string_view> name_of(const std::optional<Model>& model)
{
    // The view is still compared after the Model is gone, so the name's characters have to live
    // outside the Model.
    return model ? std::optional<std::string_view>(model->name) : std::nullopt;
}

struct DialogueCase {
    const char* input;
    std::optional<std::string_view> model; // its name
    int prompts;
};

TEST(AskModel, PromptsUntilOneOrTwoOrTheEndOfInput)
{
    // A rejected line costs one more prompt: seven lines come before the "2" of the fourth case,
    // the empty one among them, which makes eight. A lone CR is dropped without counting as a
    // character, so it ends like empty input.
    const DialogueCase cases[] = {
        {"1\n", "ZT310", 1},
        {"2\r\n", "ZT870", 1},
        {"1", "ZT310", 1}, // a last line without its LF still counts
        {"0\n3\n-1\n-2\n\nabc\n- 1\n2\n", "ZT870", 8},
        {"65537\n", "ZT310", 1},
        {"", std::nullopt, 1},
        {"\r", std::nullopt, 1},
        {"\x1a"
         "1\n",
         std::nullopt, 1},
        {"3\n\x1a", std::nullopt, 2},
        {"3", std::nullopt, 2},
        {"1\x1a", "ZT310", 1},
    };
    for (const auto& c : cases) {
        StringSink sink;
        test::ChunkedSource source(c.input, 1);
        ConsoleInput in(source);
        std::optional<std::string_view> model;
        {
            BufferedWriter out(sink, false);
            model = name_of(ask_model(out, in));
        }
        EXPECT_EQ(model, c.model) << '"' << c.input << '"';
        std::string prompts;
        for (int i = 0; i < c.prompts; ++i) {
            prompts += prompt_text;
        }
        EXPECT_EQ(sink.text(), prompts) << '"' << c.input << '"';
    }
}

TEST(ConsoleInput, ReadsLinesOfAnyLengthWhole)
{
    // Far longer than the 4096 bytes ConsoleInput buffers, so the line has to survive many
    // refills.
    const std::string long_line(100000, '7');
    const std::string input = long_line + "\nnext\n";
    test::ChunkedSource source(input, 5000);
    ConsoleInput in(source);
    std::string line;
    const auto read_line = [&in, &line] {
        // scan_line() only hands over characters, so the previous line has to be emptied here.
        line.clear();
        return in.scan_line([&line](char c) { line.push_back(c); });
    };
    ASSERT_TRUE(read_line());
    EXPECT_EQ(line, long_line);
    ASSERT_TRUE(read_line());
    EXPECT_EQ(line, "next");
    EXPECT_FALSE(read_line());
}

// Hands out its pieces one read each, and counts the reads.
class PiecesSource final : public ByteSource {
public:
    explicit PiecesSource(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
    ReadResult read(std::span<char> into) override
    {
        ++reads;
        // With the pieces used up, a failure of 0 is a plain end of input, another value a read
        // error.
        if (next_ == pieces_.size()) {
            return {0, failure};
        }
        const std::string& piece = pieces_[next_++];
        std::copy(piece.begin(), piece.end(), into.begin());
        return {piece.size(), 0};
    }
    std::size_t reads = 0;
    int failure = 0;

private:
    std::vector<std::string> pieces_;
    std::size_t next_ = 0;
};

struct Asked {
    std::optional<std::string_view> model;
    std::string printed;
};

Asked ask(ByteSource& source)
{
    ConsoleInput in(source);
    StringSink sink;
    Asked asked;
    {
        BufferedWriter out(sink, false);
        asked.model = name_of(ask_model(out, in));
    }
    asked.printed = sink.text();
    return asked;
}

// A byte 26 ends the input where it stands: what would come in a later read, even an answer that
// would choose a model, is never asked for.
TEST(AskModel, ReadsNothingAfterAByte26)
{
    // The "3" is rejected and the second scan meets the byte 26 in the same piece, so the "1"
    // stays unread.
    PiecesSource source({"3\n\x1a", "1\n"});
    EXPECT_EQ(ask(source).model, std::nullopt);
    EXPECT_EQ(source.reads, 1u);
}

// A failing read of standard input is the end of the input, as a closed one is.
TEST(AskModel, TakesAFailingReadAsTheEndOfTheInput)
{
    PiecesSource source({"0\n"});
    source.failure = EIO;
    const Asked asked = ask(source);
    EXPECT_EQ(asked.model, std::nullopt);
    // One prompt for the rejected "0", one before the read that fails.
    EXPECT_EQ(asked.printed, std::string(prompt_text) + std::string(prompt_text));
}

} // namespace
} // namespace zt
