/*
 * Runs a ZtprogCase end to end and builds the texts and images that cases expect. expect_run fills
 * a scratch directory from `before`, runs the program there, then compares both outputs, the
 * status and the directory left behind. The expected directory is `before` overlaid with `made`;
 * it and the real one are maps keyed by compared_name, so each can be checked against the other.
 * with_crlf_input derives a second case from a first.
 */
#include "tests/ztprog_case.hpp"

#include "tests/program_runner.hpp"
#include "tests/test_support.hpp"

#include <cstdint>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace zt::test {

namespace {

namespace fs = std::filesystem;

void create(const fs::path& dir, const DirectoryEntry& entry)
{
    // create_directory returns false for a directory that already exists, so a case listing one
    // twice throws before the program runs.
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
    // The iterator does not descend, so what lies inside a subdirectory is not compared.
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

    EXPECT_TRUE(same_text(result.out, with_line_end(run_case.out, console_line_end)))
        << "standard output";
    EXPECT_TRUE(same_text(result.err, with_line_end(run_case.err, console_line_end)))
        << "standard error";
    EXPECT_EQ(result.status, run_case.status);

    std::map<std::string, DirectoryEntry> expected;
    // `made` comes second so that its entry replaces the one from `before` under the same key: an
    // old ZT310.bin of 9000 bytes gives way to the blank image.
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
            EXPECT_TRUE(same_bytes(*found->second.bytes, *entry.bytes)) << name;
        }
    }
    // The loop above walks expected names only; this one catches what the run left besides them.
    for (const auto& [name, entry] : actual) {
        EXPECT_TRUE(expected.contains(name)) << name << " is there, expected nothing of that name";
    }
}

std::optional<ZtprogCase> with_crlf_input(const ZtprogCase& run_case)
{
    // One flag serves the answer and the lists: a single CR added in any of them is enough to
    // return a case.
    bool changed = false;
    const auto crlf = [&changed](std::string_view text) {
        std::string converted;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The test reads the source text, not the converted one: "a\r\nb\n" becomes
            // "a\r\nb\r\n", with one CR added. An LF at index 0 has nothing before it to read.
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
    if (!changed) {
        return std::nullopt;
    }
    return converted;
}

std::string prompts(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "Select 1 for ZT310 or 2 for ZT870 - ";
    }
    return text;
}

std::string echo(std::string_view record)
{
    std::string line(record);
    line += " \n";
    return line;
}

std::string report(std::string_view model, std::size_t count)
{
    return "\n" + std::string(model) +
           ": Processing Succesfully Completed !\nChannels Programmed: " + std::to_string(count) +
           "\n";
}

std::string early_end(std::string_view list_name, std::uint64_t line)
{
    return std::string(list_name) + ":" + std::to_string(line) +
           ": the list ends here: this line and the rest of the file are not read\n";
}

std::string cut_at_ctrl_z(std::string_view list_name, std::uint64_t line)
{
    return std::string(list_name) + ":" + std::to_string(line) +
           ": the list ends here at a byte 26 (Ctrl+Z): the rest of the file is not read\n";
}

std::string record_bytes(std::string_view record)
{
    std::string bytes;
    // Each byte takes two hex digits and a space, the last one no space: "F1 F2" has size 5, so i
    // is 0 and 3, giving F1 and F2. Writing i + 1 < size() keeps an empty record from wrapping
    // below zero.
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
        // Channels count from 1: channel 5 starts at byte 64, and the default 4096 bytes end with
        // channel 256. A later one, such as 300 at byte 4784, needs a larger `size`, or replace
        // throws. A record of other than 16 bytes would change the image's length.
        image.replace(static_cast<std::size_t>(channel - 1) * 16, 16, record_bytes(record));
    }
    return image;
}

} // namespace zt::test
