// The built ztprog against faults around it and input nobody meant it to get. Each case sets up a
// scratch directory and the program's standard streams, runs the program as a user would, and
// checks the outcome the program defines for that case: its messages and status, and an image
// that is either complete and correct or reported as not written.
#include "channels/channel_list_reader.hpp"
#include "convert/conversion.hpp"
#include "image/image_file.hpp"
#include "run/programming_run.hpp"
#include "tests/program_runner.hpp"
#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zt {
namespace {

namespace fs = std::filesystem;

const std::string prompt(prompt_text);
using test::blank_image;
using test::same_bytes;

// What a run of the program should give for a list, worked out in memory by the program's own
// parts: standard output after the answer, standard error, and the image bytes.
struct Expected {
    std::string out;
    std::string err;
    std::string image;
};

Expected convert_in_memory(std::string_view list_bytes, std::string_view model)
{
    const auto conversion = zt::convert_in_memory(list_bytes, *model_named(model));
    const auto bytes = conversion->image.bytes();
    return {conversion->console, conversion->warnings, {bytes.begin(), bytes.end()}};
}

std::string record_bytes(std::int32_t first, std::int32_t second)
{
    const ChannelRecord record = encode_channel({1, first, second});
    return {record.begin(), record.end()};
}

std::string echo_of(std::int32_t first, std::int32_t second)
{
    return test::hex(encode_channel({1, first, second})) + " \n";
}

std::string random_bytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator() & 0xFFu);
    }
    return bytes;
}

// Lines that are all entries, but wild ones: blanks of every kind, signs, CRs anywhere, digit
// runs that wrap, remarks of random bytes, channels with and without a slot.
std::string random_entries(std::size_t size, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    const auto pick = [&](std::string_view from) { return from[generator() % from.size()]; };
    const auto digits = [&](std::size_t most) {
        std::string run(1 + generator() % most, '0');
        for (char& c : run) {
            c = pick("0123456789");
        }
        return run;
    };
    const std::string signs[] = {"", "", "", "-", "+", "-+"};
    std::string list;
    while (list.size() < size) {
        list += std::string(generator() % 3, pick(" \t\v\f"));
        list += signs[generator() % 6] + digits(4);
        for (int i = 0; i < 2; ++i) {
            list += std::string(1 + generator() % 2, pick(" \t"));
            list += signs[generator() % 6] + digits(14);
        }
        for (std::size_t n = generator() % 40; n > 0; --n) {
            const char c = static_cast<char>(generator() & 0xFFu);
            list += c == '\n' || c == '\x1a' || c == '\r' ? '#' : c;
        }
        list += generator() % 2 == 0 ? "\n" : "\r\n";
    }
    return list;
}

// `size` bytes of NULs that take no room on the disk, then `tail`.
void sparse_file(const fs::path& path, std::size_t size, const std::string& tail)
{
    test::write_file(path, "");
    fs::resize_file(path, size);
    std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(0, std::ios::end);
    out << tail;
    ASSERT_TRUE(out.good());
}

// A program that needs more memory than this for a long line does not read it in constant room.
// Under AddressSanitizer, which maps terabytes of shadow memory, no limit is set.
constexpr std::size_t memory_limit = test::sanitized_programs ? 0 : std::size_t{128} << 20;

// One program run in a scratch directory of its own.
struct Scene {
    test::ScratchDir dir;
    test::ProgramRun run;
    std::string list; // the ZT310.prg written, if any

    Scene()
    {
        run.program = ZTPROG_PATH;
        run.directory = dir.path();
        run.input = "1\n";
    }
    void write_list(std::string bytes)
    {
        list = std::move(bytes);
        test::write_file(dir / "ZT310.prg", list);
    }
    [[nodiscard]] std::string image() const { return test::read_file(dir / "ZT310.bin"); }
    [[nodiscard]] std::vector<std::string> names() const
    {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(dir.path())) {
            names.push_back(item.path().filename().string());
        }
        return names;
    }
};

struct FaultCase {
    std::string name;
    std::function<void(Scene&)> arrange;
    std::function<void(const Scene&, const test::ProgramResult&)> check;
};

// gtest names a failing case by this.
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string two_entries = "1 216000 0\n2 216125 125\n";

// What a run that programs `count` channels says after the echo of its entries.
std::string report_of(int count)
{
    return "\nZT310: Processing Succesfully Completed !\nChannels Programmed: " +
           std::to_string(count) + "\n";
}

// The image of two_entries, and of every list that begins with them and stores nothing more.
const std::string two_entries_image = [] {
    std::string image = blank_image;
    image.replace(0, 32, record_bytes(216000, 0) + record_bytes(216125, 125));
    return image;
}();

// The image was not written, for the system's `reason`, told on standard error.
auto expect_not_written(std::string reason)
{
    return [reason](const Scene&, const test::ProgramResult& result) {
        EXPECT_EQ(result.out, prompt + echo_of(216000, 0) + echo_of(216125, 125) +
                                  "Error writing file: ZT310.bin\n");
        EXPECT_EQ(result.err, "ZT310.bin: cannot write: " + reason + "\n");
        EXPECT_EQ(result.status, 1);
    };
}

void expect_no_model(const Scene& scene, const test::ProgramResult& result)
{
    EXPECT_EQ(result.out, prompt + "\nNo model selected.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(scene.names(), std::vector<std::string>{"ZT310.prg"}) << "no file is created";
}

// A completed run: status 0, and the console and the image exactly as the list says (as
// convert_in_memory makes them).
void expect_converted(const Scene& scene, const test::ProgramResult& result)
{
    const Expected expected = convert_in_memory(scene.list, "ZT310");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.signal, 0);
    EXPECT_TRUE(same_bytes(result.out, prompt + expected.out));
    EXPECT_TRUE(same_bytes(result.err, expected.err));
    EXPECT_TRUE(same_bytes(scene.image(), expected.image));
}

std::string numbered_entries(int count)
{
    std::string list;
    for (int i = 0; i < count; ++i) {
        list += std::to_string(i % 2048 + 1) + ' ' + std::to_string(216000 + 125 * (i % 9000)) +
                ' ' + std::to_string(125 * i) + '\n';
    }
    return list;
}

// A standard stream that cannot be written, with a list that has something or nothing to tell on
// it: the image is the first two entries' whatever became of the console, and the directory holds
// the list and the image alone (with no list, no model is chosen and no file made); the run ends
// with `status`, `err` and, where standard output is captured, `out`.
struct StreamCase {
    std::string name;
    std::string list;
    enum class Stream : std::uint8_t {
        output_full,
        output_closed,
        errors_closed,
        output_and_errors_closed
    } stream;
    int status;
    std::string err; // standard error, where it is open
    std::string out; // standard output after the prompt, where it is open and not full
};

const std::string write_failed = "standard output: write failed\n";
const std::string two_echoes = echo_of(216000, 0) + echo_of(216125, 125);
const std::string with_warnings = two_entries + "0 216000 0\n2049 216000 0\n";

const std::vector<StreamCase> stream_cases = {
    {"standard output is /dev/full", two_entries, StreamCase::Stream::output_full, 1, write_failed,
     ""},
    // The run ends before it opens any file: no model is chosen, and that cannot be told.
    {"standard output is /dev/full and no model is chosen", "", StreamCase::Stream::output_full, 1,
     write_failed, ""},
    {"standard output is closed", two_entries + "0 216000 0\n", StreamCase::Stream::output_closed,
     1, "ZT310.bin: channel 0 has no slot; its record was not stored\n" + write_failed, ""},
    // The warnings cannot be told, and a record that was not stored must not pass unseen.
    {"standard error is closed with warnings to tell", with_warnings,
     StreamCase::Stream::errors_closed, 1, "",
     two_echoes + echo_of(216000, 0) + echo_of(216000, 0) + report_of(4)},
    // The early end cannot be told: a list that was not read whole must not pass unseen.
    {"standard error is closed with an early end to tell", two_entries + "\n" + two_entries,
     StreamCase::Stream::errors_closed, 1, "", two_echoes + report_of(2)},
    {"standard error is closed with nothing to tell", two_entries,
     StreamCase::Stream::errors_closed, 0, "", two_echoes + report_of(2)},
    // The image must not land on a missing standard descriptor, where the warnings go.
    {"standard output and standard error are closed with warnings to tell", with_warnings,
     StreamCase::Stream::output_and_errors_closed, 1, "", ""},
};

FaultCase fault_case_of(const StreamCase& c)
{
    using Stream = StreamCase::Stream;
    return {c.name,
            [c](Scene& s) {
                if (c.list.empty()) {
                    s.run.input = "9\n";
                } else {
                    s.write_list(c.list);
                }
                s.run.output_path = c.stream == Stream::output_full ? "/dev/full" : "";
                s.run.close_output = c.stream == Stream::output_closed ||
                                     c.stream == Stream::output_and_errors_closed;
                s.run.close_errors = c.stream == Stream::errors_closed ||
                                     c.stream == Stream::output_and_errors_closed;
            },
            [c](const Scene& s, const test::ProgramResult& r) {
                EXPECT_EQ(r.status, c.status);
                if (c.stream == Stream::errors_closed) {
                    EXPECT_EQ(r.out, prompt + c.out);
                }
                EXPECT_EQ(r.err, c.err);
                std::vector<std::string> names = s.names();
                std::sort(names.begin(), names.end());
                if (c.list.empty()) {
                    EXPECT_TRUE(names.empty()) << "no file is made";
                } else {
                    EXPECT_EQ(names, (std::vector<std::string>{"ZT310.bin", "ZT310.prg"}))
                        << "only the list and the image";
                    EXPECT_TRUE(same_bytes(s.image(), two_entries_image));
                }
            }};
}

const std::vector<FaultCase>& fault_cases()
{
    static const std::vector<FaultCase> cases = {
        {"the image name is taken by a directory",
         [](Scene& s) {
             s.write_list(two_entries);
             fs::create_directory(s.dir / "ZT310.bin");
         },
         [](const Scene& s, const test::ProgramResult& r) {
             expect_not_written("Is a directory")(s, r);
             EXPECT_TRUE(fs::is_empty(s.dir / "ZT310.bin"));
         }},
        {"the image is a link to /dev/full",
         [](Scene& s) {
             s.write_list(two_entries);
             fs::create_symlink("/dev/full", s.dir / "ZT310.bin");
         },
         expect_not_written("No space left on device")},
        {"the image name is taken by a named pipe",
         [](Scene& s) {
             s.write_list(two_entries);
             ASSERT_EQ(::mkfifo((s.dir / "ZT310.bin").c_str(), 0600), 0);
         },
         expect_not_written("Illegal seek")},
        {"the image is a link into a missing directory",
         [](Scene& s) {
             s.write_list(two_entries);
             fs::create_symlink(s.dir / "missing" / "ZT310.bin", s.dir / "ZT310.bin");
         },
         expect_not_written("No such file or directory")},
        {"the list name is taken by a directory",
         [](Scene& s) { fs::create_directory(s.dir / "ZT310.prg"); },
         [](const Scene& s, const test::ProgramResult& r) {
             EXPECT_EQ(r.out, prompt + "Error opening file: ZT310.prg\n");
             EXPECT_EQ(r.err, "ZT310.prg: cannot open: Is a directory\n");
             EXPECT_EQ(r.status, 1);
             EXPECT_EQ(s.image(), blank_image);
         }},
        {"the list is a link to /dev/zero, which never ends",
         [](Scene& s) { fs::create_symlink("/dev/zero", s.dir / "ZT310.prg"); },
         [](const Scene& s, const test::ProgramResult& r) {
             EXPECT_EQ(r.out, prompt + "\nZT310: Processing Succesfully Completed !\n"
                                       "Channels Programmed: 0\n");
             EXPECT_EQ(r.status, 0);
             EXPECT_EQ(s.image(), blank_image);
         }},
        // Reading /proc/self/mem from its start fails at once: a list that opens but cannot
        // be read, as on a failing disk.
        {"the list cannot be read after it opened",
         [](Scene& s) { fs::create_symlink("/proc/self/mem", s.dir / "ZT310.prg"); },
         [](const Scene& s, const test::ProgramResult& r) {
             EXPECT_EQ(r.out, prompt + "Error reading file: ZT310.prg\n");
             EXPECT_EQ(r.err, "ZT310.prg: cannot read: Input/output error\n");
             EXPECT_EQ(r.status, 1);
             EXPECT_EQ(s.image(), blank_image);
         }},
        // Both failures are told: the list's, and standard output's after it.
        {"the list cannot be read and standard output is /dev/full",
         [](Scene& s) {
             fs::create_symlink("/proc/self/mem", s.dir / "ZT310.prg");
             s.run.output_path = "/dev/full";
         },
         [](const Scene& s, const test::ProgramResult& r) {
             EXPECT_EQ(r.err, "ZT310.prg: cannot read: Input/output error\n" + write_failed);
             EXPECT_EQ(r.status, 1);
             EXPECT_EQ(s.image(), blank_image);
         }},
        {"the list cannot be read and the image cannot be written",
         [](Scene& s) {
             fs::create_symlink("/proc/self/mem", s.dir / "ZT310.prg");
             fs::create_directory(s.dir / "ZT310.bin");
         },
         [](const Scene&, const test::ProgramResult& r) {
             EXPECT_EQ(r.out, prompt + "Error reading file: ZT310.prg\n"
                                       "Error writing file: ZT310.bin\n");
             EXPECT_EQ(r.err, "ZT310.prg: cannot read: Input/output error\n"
                              "ZT310.bin: cannot write: Is a directory\n");
             EXPECT_EQ(r.status, 1);
         }},
        {"standard input is closed",
         [](Scene& s) {
             s.write_list(two_entries);
             s.run.close_input = true;
         },
         expect_no_model},
        {"standard input is empty",
         [](Scene& s) {
             s.write_list(two_entries);
             s.run.input = "";
         },
         expect_no_model},
        {"standard input is a directory",
         [](Scene& s) {
             s.write_list(two_entries);
             s.run.input_path = fs::temp_directory_path();
         },
         expect_no_model},
        // The answer is taken: the prompt again, then the run of two_entries.
        {"an answer line of 256 MiB before the answer",
         [](Scene& s) {
             s.write_list(two_entries);
             s.run.input_path = s.dir / "answers";
             s.run.address_space = memory_limit;
             sparse_file(s.dir / "answers", std::size_t{256} << 20, "\n1\n");
         },
         [](const Scene&, const test::ProgramResult& r) {
             EXPECT_EQ(r.out, prompt + prompt + two_echoes + report_of(2));
             EXPECT_EQ(r.status, 0);
         }},
        // The long lists below: the console and the image as convert_in_memory makes them, too.
        {"a list of 100,000 entries", [](Scene& s) { s.write_list(numbered_entries(100000)); },
         [](const Scene& s, const test::ProgramResult& r) {
             EXPECT_TRUE(r.out.ends_with("Channels Programmed: 100000\n"));
             expect_converted(s, r);
         }},
        {"a list with a remark of 1 MiB",
         [](Scene& s) {
             s.write_list("1 216000 0 " + std::string(1 << 20, 'x') + " 3 4 5\n2 216125 125\n");
         },
         [](const Scene& s, const test::ProgramResult& r) {
             EXPECT_EQ(s.image(), two_entries_image);
             expect_converted(s, r);
         }},
        {"a list with a number of 1 MiB of digits",
         [](Scene& s) { s.write_list("3 " + std::string(1 << 20, '0') + "216125 125\n"); },
         [](const Scene& s, const test::ProgramResult& r) {
             EXPECT_EQ(r.out, prompt + echo_of(216125, 125) +
                                  "\nZT310: Processing Succesfully Completed !\n"
                                  "Channels Programmed: 1\n");
             expect_converted(s, r);
         }},
        {"a list of 10 MiB of random bytes after two entries",
         [](Scene& s) { s.write_list("4 216000 0\n9 216125 125\n" + random_bytes(10 << 20, 3)); },
         [](const Scene& s, const test::ProgramResult& r) {
             const std::string image = s.image();
             EXPECT_EQ(image.substr(48, 16), record_bytes(216000, 0)) << "earlier entries stay";
             EXPECT_EQ(image.substr(128, 16), record_bytes(216125, 125));
             expect_converted(s, r);
         }},
        {"a list of 10 MiB of random bytes",
         [](Scene& s) { s.write_list(random_bytes(10 << 20, 7)); }, expect_converted},
        {"a list of 10 MiB of wild entries",
         [](Scene& s) { s.write_list(random_entries(10 << 20, 11)); },
         [](const Scene& s, const test::ProgramResult& r) {
             EXPECT_GT(std::count(r.out.begin(), r.out.end(), '\n'), 100000);
             expect_converted(s, r);
         }},
    };
    static const std::vector<FaultCase> all = [] {
        std::vector<FaultCase> with_streams = cases;
        for (const StreamCase& c : stream_cases) {
            with_streams.push_back(fault_case_of(c));
        }
        return with_streams;
    }();
    return all;
}

class ZtprogFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(ZtprogFaults, EndsWithTheDefinedOutcome)
{
    Scene scene;
    GetParam().arrange(scene);
    const test::ProgramResult result = test::run_program(scene.run);
    EXPECT_EQ(result.signal, 0) << "the program did not end by itself";
    GetParam().check(scene, result);
}

// "the image is a link to /dev/full" becomes TheImageIsALinkToDevFull.
std::string test_name(const testing::TestParamInfo<FaultCase>& info)
{
    std::string name;
    bool word_start = true;
    for (const char c : info.param.name) {
        const bool alnum = std::isalnum(static_cast<unsigned char>(c)) != 0;
        if (alnum) {
            name += word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        }
        word_start = !alnum;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ZtprogFaults, testing::ValuesIn(fault_cases()), test_name);

} // namespace
} // namespace zt
