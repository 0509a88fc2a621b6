// The programming run: asks for the model, turns its channel list into its image, echoes every
// record and reports the count.
//
//   Select 1 for ZT310 or 2 for ZT870 - 1
//   F1 F2 F3 F4 F5 FC F3 F0 F1 F0 F0 F0 F0 FC F3 F0        one echo line per entry
//
//   ZT310: Processing Succesfully Completed !
//   Channels Programmed: 1
//
// The files are ZT310.prg and ZT310.bin (or ZT870.*) in the current directory. The run's status
// is 0 when the image was written and reported, 1 otherwise: no model chosen, a list that could
// not be opened or read to its end, an image that could not be written, console text lost.
#pragma once

#include "convert/models.hpp"
#include "platform/buffered_writer.hpp"
#include "platform/standard_streams.hpp"
#include "run/console_input.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zt {

inline constexpr std::string_view prompt_text = "Select 1 for ZT310 or 2 for ZT870 - ";

enum ExitStatus : int { exit_success = 0, exit_failure = 1 };

// The whole run on the process's standard streams, with the files of the current directory.
int run_programming();
// The same run on the given streams; the files are still those of the current directory.
int run_programming(const StandardStreams& streams);

// Prompts until an answer of 1 or 2 and gives the model it chooses; nothing when the input ends
// first.
std::optional<Model> ask_model(BufferedWriter& out, ConsoleInput& in);

// The number of an answer line: blanks (space, TAB) skipped, one optional sign, then decimal
// digits, gathered modulo 65536 and read as signed 16 bits; 0 when there are no digits. Taken one
// character at a time, so that an answer line of any length is read in a few bytes of room:
// take() every character of the line in order, then value().
class AnswerNumber {
public:
    void take(char c);
    [[nodiscard]] std::int16_t value() const;

private:
    enum class Stage : std::uint8_t { blanks, digits, done };

    Stage stage_ = Stage::blanks;
    bool negative_ = false;
    std::uint16_t digits_ = 0;
};

} // namespace zt
