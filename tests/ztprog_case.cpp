/*
 * Runs one case of the program in a scratch directory and builds the texts and images that cases
 * expect. expect_run lays out the entries, runs the program, compares its output and status, then
 * reads the directory back and compares it with what the case foresees. Both sides of that last
 * comparison are maps keyed by compared_name. The comparers report only the first place where two
 * texts or files part. The builders at the end turn records and counts into expected output and
 * image bytes.
 */
#include "tests/ztprog_case.hpp"

#include "tests/program_runner.hpp"
#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace zt::test {

namespace {

namespace fs = std::filesystem;

// A piece of text as a C string literal would spell it, so that a CR or a byte 26 shows.
std::string spelled(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string shown = "\"";
    for (const char c : text) {
        // Where char is signed, a byte such as 0xFF is negative: it would pass as less than 0x20
        // and then index outside the digits.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') {
            shown += "\\r";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '"' || c == '\\') {
            shown += '\\';
            shown += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 0x0F];
        } else {
            shown += c;
        }
    }
    return shown + '"';
}

// Where two different byte strings first part: the first byte that differs, or the length of
// the shorter where one begins the other.
std::size_t first_difference(std::string_view a, std::string_view b)
{
    // The four-iterator form stops at the end of the shorter text: "abc" and "abcd" give 3.
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                    a.begin());
}

// Equal texts; else the first line where they part, spelled out, with both lengths. (A whole
// long output would drown the difference, and GoogleTest's own line diff of two texts costs the
// product of their line counts.)
::testing::AssertionResult same_text(std::string_view actual, std::string_view expected)
{
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    const std::size_t at = first_difference(actual, expected);
    // Only the part before the difference is searched. Both texts agree there, so `from` begins
    // the same line in each and lies past the end of neither.
    const std::size_t last_line_end = actual.substr(0, at).rfind('\n');
    const std::size_t from = last_line_end == std::string_view::npos ? 0 : last_line_end + 1;
    const auto line_at = [from](std::string_view text) {
        const std::size_t end = text.find('\n', from);
        // The line keeps its "\n", so a line end that only one text has is visible.
        return spelled(text.substr(from, end == std::string_view::npos ? end : end + 1 - from));
    };
    const auto line =
        std::count(actual.begin(), actual.begin() + static_cast<std::ptrdiff_t>(from), '\n') + 1;
    return ::testing::AssertionFailure()
           << "line " << line << " is " << line_at(actual) << ", expected " << line_at(expected)
           << " (" << actual.size() << " bytes, expected " << expected.size() << ")";
}

// Equal files; else the first slot where they part, in hex, with both lengths.
::testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected)
{
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    const std::size_t at = first_difference(actual, expected);
    // Rounds down to the 16-byte slot: byte 37 lies in the slot that begins at 32.
    const std::size_t slot = at / 16 * 16;
    return ::testing::AssertionFailure()
           << "byte " << at << " differs; bytes " << slot << " on are "
           << hex(actual.substr(std::min(slot, actual.size()), 16)) << ", expected "
           << hex(expected.substr(std::min(slot, expected.size()), 16)) << " (" << actual.size()
           << " bytes, expected " << expected.size() << ")";
}

void create(const fs::path& dir, const DirectoryEntry& entry)
{
    // This asks whether there are bytes at all, not whether they are empty: an empty file is still
    // written.
    if (entry.bytes) {
        write_file(dir / entry.name, *entry.bytes);
    } else if (!fs::create_directory(dir / entry.name)) {
        throw std::runtime_error("cannot make the directory " + entry.name);
    }
}

// Every entry of `dir`, by name, as DirectoryEntry gives it.
std::map<std::string, DirectoryEntry> entries_of(const fs::path& dir)
{
    std::map<std::string, DirectoryEntry> entries;
    // Not recursive: what lies inside a subdirectory is not compared.
    for (const auto& item : fs::directory_iterator(dir)) {
        const std::string name = item.path().filename().string();
        entries[compared_name(name)] =
            item.is_directory() ? directory(name) : file(name, read_file(item.path()));
    }
    return entries;
}

} // namespace

DirectoryEntry file(std::string name, std::string bytes)
{
    return {std::move(name), std::move(bytes)};
}

DirectoryEntry directory(std::string name)
{
    return {std::move(name), std::nullopt};
}

void expect_run(const ZtprogCase& run_case)
{
    const ScratchDir dir;
    for (const auto& entry : run_case.before) {
        create(dir.path(), entry);
    }
    ProgramRun run;
    run.program = ZTPROG_PATH;
    run.arguments = run_case.arguments;
    run.directory = dir.path();
    run.input = run_case.input;
    run.close_input = run_case.input_closed;
    const ProgramResult result = run_program(run);

    // The expected text is converted, not the output, so a wrong line end from the program fails.
    // EXPECT lets the later checks run after a failure.
    EXPECT_TRUE(same_text(result.out, with_line_end(run_case.out, console_line_end)))
        << "standard output";
    EXPECT_TRUE(same_text(result.err, with_line_end(run_case.err, console_line_end)))
        << "standard error";
    EXPECT_EQ(result.status, run_case.status);

    std::map<std::string, DirectoryEntry> expected;
    // The order matters: an entry of `made` replaces the one of the same name in `before`, as when
    // an old image is overwritten.
    for (const auto& entries : {run_case.before, run_case.made}) {
        for (const auto& entry : entries) {
            expected[compared_name(entry.name)] = entry;
        }
    }
    const auto actual = entries_of(dir.path());
    for (const auto& [name, entry] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end()) {
            ADD_FAILURE() << name << " is missing";
        } else if (entry.bytes.has_value() != found->second.bytes.has_value()) {
            ADD_FAILURE() << name
                          << (entry.bytes ? " is a directory, expected a file"
                                          : " is a file, expected a directory");
        } else if (entry.bytes) {
            // Both sides have bytes here, since the branch above took the pairs where only one
            // has. Two directories match by name alone.
            EXPECT_TRUE(same_bytes(*found->second.bytes, *entry.bytes)) << name;
        }
    }
    // The loop above looks up expected names only, so leftovers need this second pass.
    for (const auto& [name, entry] : actual) {
        EXPECT_TRUE(expected.contains(name)) << name << " is there, expected nothing of that name";
    }
}

std::optional<ZtprogCase> with_crlf_input(const ZtprogCase& run_case)
{
    // Shared by all the conversions: one changed LF, in the answer or in any list, is enough to
    // make a case.
    bool changed = false;
    const auto crlf = [&changed](std::string_view text) {
        std::string converted;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Looks at the source text, so "\n\n" becomes "\r\n\r\n" while "\r\n" stays as it is.
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
                converted += '\r';
                changed = true;
            }
            converted += text[i];
        }
        return converted;
    };
    ZtprogCase converted = run_case;
    converted.name += "_CrLf";
    converted.input = crlf(run_case.input);
    for (auto& entry : converted.before) {
        if (entry.bytes && entry.name.ends_with(".prg")) {
            entry.bytes = crlf(*entry.bytes);
        }
    }
    // Without a change the second run would repeat the first, as for the answer "1" with empty
    // lists.
    if (!changed) {
        return std::nullopt;
    }
    return converted;
}

std::string prompts(int count)
{
    // The prompt has no line end, so repeated prompts and whatever follows them share one line.
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "Select 1 for ZT310 or 2 for ZT870 - ";
    }
    return text;
}

std::string echo(std::string_view record)
{
    std::string line(record);
    // The blank after the last byte is part of the line compared.
    line += " \n";
    return line;
}

std::string report(std::string_view model, std::size_t count)
{
    // The first "\n" ends the prompt's line when nothing was echoed, and leaves an empty line
    // after an echo.
    return "\n" + std::string(model) +
           ": Processing Succesfully Completed !\nChannels Programmed: " + std::to_string(count) +
           "\n";
}

std::string record_bytes(std::string_view record)
{
    std::string bytes;
    // Each step skips two digits and a blank. The last pair has no blank behind it, so 47
    // characters give 16 bytes.
    for (std::size_t i = 0; i + 1 < record.size(); i += 3) {
        bytes += static_cast<char>(std::stoi(std::string(record.substr(i, 2)), nullptr, 16));
    }
    return bytes;
}

std::string image_with(std::initializer_list<std::pair<int, std::string_view>> slots,
                       std::size_t size)
{
    std::string image(size, '\xFF');
    for (const auto& [channel, record] : slots) {
        // Channels count from 1: channel 300 begins at 299 * 16 = 4784, so it needs a larger
        // `size` than the default, which ends with channel 256. The record must be 16 bytes long,
        // or the slots behind it shift. A channel given twice keeps its last record.
        image.replace(static_cast<std::size_t>(channel - 1) * 16, 16, record_bytes(record));
    }
    return image;
}

} // namespace zt::test
