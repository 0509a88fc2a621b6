// Every file and console system call of a whole run made to fail in turn. A run of the built
// program is traced once undisturbed; then, for each call it made that touches a file or the
// console, and for each occurrence N of that call, strace makes the Nth occurrence fail
// (ENOSPC for a write, EIO for anything else) in a fresh scratch directory; each read and write
// of the program's own is also interrupted once in turn (EINTR), which the program must make
// again. Each outcome is held against the undisturbed run:
//
//   unaffected  the same status, and standard output, standard error and every file of the
//               scratch directory byte for byte the same
//   told        the program's failure status (ztprog's 1, ztimage's 2: its 1 tells findings or
//               differences) and a message: a line on standard output or standard error that
//               the undisturbed run did not print (a failing write to standard error, which
//               carries the messages, needs the status alone)
//   silent      anything else: a failure that the user would not hear of; and an unaffected
//               run where the call's failure must be told whatever else happens (see Duty): a
//               failing fstat, read or close of the list or an image, or a failing close of a
//               file the run wrote, which on another disk loses bytes
//
// A sanitizer build makes only the program's own calls fail (see whole_runs below).
//
// Not one outcome may be silent, and an interrupted call must leave the run unaffected. A canary
// that ignores its write errors shows that the matrix sees a silent case. The cases run on as
// many threads as the job count given in ZT_TEST_JOBS (else CTEST_PARALLEL_LEVEL, else
// CMAKE_BUILD_PARALLEL_LEVEL; two when none is set). Without strace, or where strace cannot trace
// (no ptrace), the matrix is skipped, or fails when ZT_FAULT_MATRIX_REQUIRED is set.
#include "platform/buffer_sizes.hpp"
#include "tests/fault_judge.hpp"
#include "tests/image_samples.hpp"
#include "tests/job_pool.hpp"
#include "tests/program_runner.hpp"
#include "tests/strace_trace.hpp"
#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zt {
namespace {

namespace fs = std::filesystem;

using test::Call;
using test::calls_in;
using test::Judgement;
using test::nth_call;
using test::Outcome;
using test::quoted;
using test::sanitized_programs;
using test::time_limit_seconds;
using test::Verdict;

// Under the sanitizers the programs are dynamic, and the sanitizers' runtime makes a hundred
// calls of its own, some more or fewer from run to run, and checks their failures itself: there
// only the program's own calls are made to fail. Elsewhere every call of the whole run is.
constexpr bool whole_runs = !sanitized_programs;

// The calls that speak to the run's files and console (and, in a dynamic program, the loader's
// reading of the libraries). Every occurrence of each is made to fail. rt_sigaction is here
// because ztprog ignores SIGPIPE for the sake of a closed reader of its standard output; fcntl
// because it asks whether the standard descriptors are open; ioctl because isatty() asks it
// whether a descriptor is a terminal.
const std::set<std::string, std::less<>> calls_made_to_fail = {
    "access",       "close", "dup",     "dup2",     "dup3",       "fcntl",    "fstat",
    "ftruncate",    "ioctl", "lseek",   "lstat",    "newfstatat", "open",     "openat",
    "pipe",         "pipe2", "pread64", "pwrite64", "read",       "readlink", "readv",
    "rt_sigaction", "stat",  "statx",   "write",    "writev"};

// The calls that are left alone, and why. A call that is in neither list fails the test, so that
// a new kind of call is not passed over.
const std::map<std::string, std::string, std::less<>> calls_left_alone = {
    {"execve", "the start of the run itself"},
    {"exit_group", "it does not return, so it cannot fail"},
    {"brk", "memory"},
    {"mmap", "memory"},
    {"munmap", "memory"},
    {"mprotect", "memory"},
    {"arch_prctl", "the C runtime's thread set-up before main"},
    {"set_tid_address", "the C runtime's thread set-up before main"},
    {"set_robust_list", "the C runtime's thread set-up before main"},
    {"rseq", "the C runtime's thread set-up before main"},
    {"prlimit64", "the C runtime's stack size"},
    {"getrandom", "the C runtime's malloc seed"},
};

struct Scenario {
    std::string name;
    fs::path program;
    std::vector<std::string> arguments;
    std::string input;                        // standard input, read from a file
    std::map<std::string, std::string> files; // the scratch directory before the run
    int status = 0;                           // the undisturbed run's
};

std::optional<fs::path> find_program(std::string_view name)
{
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
    while (!dirs.empty()) {
        const std::size_t end = std::min(dirs.find(':'), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(0, end)) / name;
        if (end != 0 && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        dirs.remove_prefix(std::min(end + 1, dirs.size()));
    }
    return std::nullopt;
}

test::ProgramRun program_run(fs::path program, std::vector<std::string> arguments,
                             const fs::path& directory, std::string input = {})
{
    test::ProgramRun run;
    run.program = std::move(program);
    run.arguments = std::move(arguments);
    run.directory = directory;
    run.input = std::move(input);
    return run;
}

// How a traced run is started: timeout, with the words that follow it up to and including strace.
struct Tracer {
    fs::path timeout;
    std::vector<std::string> start;
    std::string problem; // why no run can be traced here; empty when one can
};

std::string first_line(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

Tracer find_tracer()
{
    Tracer tracer;
    const auto strace = find_program("strace");
    const auto timeout = find_program("timeout");
    const auto truth = find_program("true");
    if (!strace) {
        tracer.problem = "strace is not installed (Debian's package strace)";
        return tracer;
    }
    if (!timeout || !truth) {
        tracer.problem = "coreutils' timeout or true is missing";
        return tracer;
    }
    tracer.timeout = *timeout;
    tracer.start = {"-s", "KILL", std::to_string(time_limit_seconds)};
    // The sanitizers' runtime reads /proc/self/maps in as many reads as the layout of the
    // process needs; without address randomisation that is the same number in every run.
    const auto setarch = find_program("setarch");
    utsname machine{};
    if (sanitized_programs && setarch && ::uname(&machine) == 0) {
        tracer.start.insert(tracer.start.end(), {setarch->string(), machine.machine, "-R"});
    }
    tracer.start.push_back(strace->string());

    const test::ScratchDir dir;
    std::vector<std::string> words = tracer.start;
    words.insert(words.end(), {"-qq", "-o", "/dev/null", "--", truth->string()});
    const auto result = test::run_program(program_run(tracer.timeout, words, dir.path()));
    if (result.status != 0) {
        tracer.problem = "strace cannot trace here (no ptrace?): " + first_line(result.err);
    }
    return tracer;
}

const Tracer& tracer()
{
    static const Tracer found = find_tracer();
    return found;
}

std::map<std::string, std::string> files_in(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(item.path(), dir).string();
        files[item.is_directory() ? name + "/" : name] =
            item.is_regular_file() ? test::read_file(item.path()) : "";
    }
    return files;
}

// The scenario's program run under strace with `options`, in a scratch directory of its own.
Outcome run_traced(const Scenario& scenario, const std::vector<std::string>& options)
{
    const test::ScratchDir dir;
    const test::ScratchDir record;
    for (const auto& [name, bytes] : scenario.files) {
        test::write_file(dir / name, bytes);
    }
    std::vector<std::string> words = tracer().start;
    words.insert(words.end(), {"-qq", "-o", (record / "trace").string()});
    if (sanitized_programs) {
        // LeakSanitizer cannot work in a process that is traced already.
        const char* options_now = std::getenv("ASAN_OPTIONS");
        words.push_back("-E");
        words.push_back(
            "ASAN_OPTIONS=" + (options_now != nullptr ? std::string(options_now) + ":" : "") +
            "detect_leaks=0");
    }
    words.insert(words.end(), options.begin(), options.end());
    words.push_back("--");
    words.push_back(scenario.program.string());
    words.insert(words.end(), scenario.arguments.begin(), scenario.arguments.end());

    Outcome outcome;
    outcome.result =
        test::run_program(program_run(tracer().timeout, words, dir.path(), scenario.input));
    outcome.files = files_in(dir.path());
    outcome.trace = test::read_file(record / "trace");
    return outcome;
}

Outcome run_plain(const Scenario& scenario)
{
    const test::ScratchDir dir;
    for (const auto& [name, bytes] : scenario.files) {
        test::write_file(dir / name, bytes);
    }
    Outcome outcome;
    outcome.result = test::run_program(
        program_run(scenario.program, scenario.arguments, dir.path(), scenario.input));
    outcome.files = files_in(dir.path());
    return outcome;
}

// One system call made to fail: the Nth occurrence of `call` in the scenario's run.
struct Case {
    std::size_t scenario = 0;
    Call call;                  // as the undisturbed run made it
    std::size_t occurrence = 0; // from 1, among the calls of its name
    std::string error;          // what the call fails with: "ENOSPC", "EIO", "EINTR"
    Judgement judgement;
};

const std::string interrupted = "EINTR";

std::string error_for(std::string_view call)
{
    return call == "write" || call == "pwrite64" || call == "writev" ? "ENOSPC" : "EIO";
}

// The calls that a signal may interrupt before they transfer anything, and that the program
// must then make again.
bool interruptible(std::string_view call)
{
    return call == "read" || call == "write";
}

// The file's name in the scratch directory that `target` quotes, as the trace names a file, or
// nothing for any other target (a descriptor, a signal).
std::optional<std::string> file_named(const std::string& target)
{
    if (target.size() < 2 || target.front() != '"' || target.back() != '"') {
        return std::nullopt;
    }
    return target.substr(1, target.size() - 2);
}

// True when `target` is a file of the scratch directory that the undisturbed run made or
// changed.
bool wrote(const Scenario& scenario, const Outcome& undisturbed, const std::string& target)
{
    const auto name = file_named(target);
    if (!name) {
        return false;
    }
    const auto after = undisturbed.files.find(*name);
    const auto before = scenario.files.find(*name);
    return after != undisturbed.files.end() &&
           (before == scenario.files.end() || before->second != after->second);
}

// True when `target` is what the run reads as its list or an image (a file that was in the
// directory, or standard input given as "-"), or an image it writes.
bool list_or_image(const Scenario& scenario, const Outcome& undisturbed, const std::string& target)
{
    if (target == "0") {
        return std::find(scenario.arguments.begin(), scenario.arguments.end(), "-") !=
               scenario.arguments.end();
    }
    const auto name = file_named(target);
    return name && (scenario.files.count(*name) != 0 || wrote(scenario, undisturbed, target));
}

// The calls whose failure on the list or an image must be told whatever else happens.
const std::set<std::string, std::less<>> calls_told_on_list_or_image = {
    "close", "fstat", "newfstatat", "pread64", "read", "readv", "statx"};

// What the failure of `c`'s call must do.
test::Duty duty_of(const Scenario& scenario, const Outcome& undisturbed, const Case& c)
{
    const Call& call = c.call;
    // A program that the loader could not start (a dynamic one, whose libraries it reads) ends
    // with the loader's status: only the program's own failures end with its own.
    test::Duty duty{.writes_the_messages = call.name == "write" && call.target == "2",
                    .failure_status =
                        call.own && scenario.program == fs::path(ZTIMAGE_PATH) ? 2 : 0};
    if (c.error == interrupted) {
        return duty; // an interrupted call is made again, and changes nothing
    }
    if (calls_told_on_list_or_image.count(call.name) != 0 &&
        list_or_image(scenario, undisturbed, call.target)) {
        duty.must_tell = "a failing " + call.name + " of " + call.target + " must be told";
    } else if (call.name == "close" && wrote(scenario, undisturbed, call.target)) {
        duty.must_tell = "the close of a file it wrote failed";
    }
    return duty;
}

void run_case(const std::vector<Scenario>& scenarios, const std::vector<Outcome>& undisturbed,
              Case& c)
{
    const Scenario& scenario = scenarios[c.scenario];
    const std::string& name = c.call.name;
    const std::string n = std::to_string(c.occurrence);
    const Outcome hit =
        run_traced(scenario, {"-e", "inject=" + name + ":error=" + c.error + ":when=" + n});
    // The run is the same as the undisturbed one up to the failing call, so the Nth call is the
    // same call; a runtime that made a different number of calls before it would spoil that.
    const auto injected = nth_call(hit.trace, name, c.occurrence);
    if (hit.result.signal != SIGKILL &&
        (!injected || injected->line.find("(INJECTED)") == std::string::npos ||
         injected->target != c.call.target)) {
        c.judgement = {Verdict::broken,
                       "the failure did not land on that call: " +
                           (injected ? quoted(injected->line) : "the run made fewer calls") +
                           " (strace: " + quoted(first_line(hit.result.err)) + ")"};
        return;
    }
    c.judgement =
        judge(undisturbed[c.scenario], hit, duty_of(scenario, undisturbed[c.scenario], c));
}

// Runs every case, as many at once as the job count given.
void run_cases(const std::vector<Scenario>& scenarios, const std::vector<Outcome>& undisturbed,
               std::vector<Case>& cases)
{
    test::run_jobs(cases.size(), [&](std::size_t i) {
        // A runtime that made another number of calls before the one meant has the failure
        // land elsewhere; the same case is tried again, a few times at most.
        for (int attempt = 0; attempt < 3; ++attempt) {
            try {
                run_case(scenarios, undisturbed, cases[i]);
            } catch (const std::exception& e) {
                cases[i].judgement = {Verdict::broken,
                                      std::string("the case could not run: ") + e.what()};
            }
            if (cases[i].judgement.verdict != Verdict::broken) {
                break;
            }
        }
    });
}

struct Counts {
    std::size_t cases = 0;
    std::size_t told = 0;
    std::size_t unaffected = 0;
    std::size_t silent = 0;
    std::size_t broken = 0;

    void add(Verdict v)
    {
        ++cases;
        switch (v) {
        case Verdict::told:
            ++told;
            break;
        case Verdict::unaffected:
            ++unaffected;
            break;
        case Verdict::silent:
            ++silent;
            break;
        case Verdict::broken:
            ++broken;
            break;
        }
    }
    [[nodiscard]] std::string text() const
    {
        return std::to_string(cases) + " cases, " + std::to_string(told) + " told, " +
               std::to_string(unaffected) + " unaffected, " + std::to_string(silent) + " silent" +
               (broken != 0 ? ", " + std::to_string(broken) + " not made" : "");
    }
};

// Runs the whole matrix for `scenarios`: each undisturbed run, then every case judged.
void run_all_cases(const std::vector<Scenario>& scenarios, std::vector<Case>& cases,
                   const std::string& program)
{
    std::vector<Outcome> undisturbed;
    for (std::size_t s = 0; s < scenarios.size(); ++s) {
        const Scenario& scenario = scenarios[s];
        undisturbed.push_back(run_traced(scenario, {}));
        const Outcome& base = undisturbed.back();
        const Outcome plain = run_plain(scenario);
        ASSERT_EQ(base.result.status, scenario.status)
            << scenario.name << ": " << base.result.out << base.result.err;
        ASSERT_EQ(base.result.signal, 0) << scenario.name;
        ASSERT_EQ(plain.result.status, base.result.status) << scenario.name;
        ASSERT_EQ(plain.result.out, base.result.out) << scenario.name << ": strace disturbs it";
        ASSERT_EQ(plain.result.err, base.result.err) << scenario.name << ": strace disturbs it";
        ASSERT_EQ(plain.files, base.files) << scenario.name << ": strace disturbs it";

        std::map<std::string, std::size_t> seen;
        std::map<std::string, std::size_t> made;
        for (const Call& call : calls_in(base.trace)) {
            const std::size_t n = ++seen[call.name];
            if (call.own && interruptible(call.name)) {
                cases.push_back({s, call, n, interrupted, {}});
                ++made[call.name + " " + interrupted];
            }
            if (!whole_runs && !call.own) {
                continue;
            }
            if (calls_made_to_fail.count(call.name) != 0) {
                cases.push_back({s, call, n, error_for(call.name), {}});
                ++made[call.name];
            } else if (calls_left_alone.count(call.name) == 0) {
                ADD_FAILURE() << scenario.name << ": the run makes " << call.name
                              << ", which is neither made to fail nor left alone with a reason: "
                              << call.line;
            }
        }
        std::string counted;
        for (const auto& [name, count] : made) {
            counted += " " + name + " " + std::to_string(count);
        }
        std::cout << program << ": " << scenario.name << ":" << counted << '\n';
    }
    run_cases(scenarios, undisturbed, cases);
}

// Skips the test when no run can be traced here, or fails it when ZT_FAULT_MATRIX_REQUIRED is
// set; the caller returns when the test is skipped or failed.
void require_tracer()
{
    if (tracer().problem.empty()) {
        return;
    }
    if (std::getenv("ZT_FAULT_MATRIX_REQUIRED") != nullptr) {
        FAIL() << tracer().problem << " (ZT_FAULT_MATRIX_REQUIRED is set)";
    }
    GTEST_SKIP() << "the fault matrix needs strace: " << tracer().problem;
}

bool test_ended()
{
    return ::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure();
}

// What is wrong with the outcome of `c`, or nothing: silent, not made, or an interrupted call
// that did not leave the run unaffected.
std::optional<std::string> fault_of(const Case& c)
{
    const Verdict v = c.judgement.verdict;
    if (v == Verdict::broken) {
        return "not made";
    }
    if (c.error == interrupted && v != Verdict::unaffected) {
        return v == Verdict::told ? "told of an interrupted call, which must be made again"
                                  : "silent";
    }
    if (v == Verdict::silent) {
        return "silent";
    }
    return std::nullopt;
}

// The whole matrix for one program's scenarios: every case judged, the counts printed, every
// case with a fault a failure of the test.
void run_matrix(const std::string& program, const std::vector<Scenario>& scenarios)
{
    require_tracer();
    if (test_ended()) {
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<Case> cases;
    run_all_cases(scenarios, cases, program);
    if (test_ended()) {
        return;
    }

    Counts total;
    std::vector<Counts> per_scenario(scenarios.size());
    std::map<std::string, std::size_t> messages;
    for (const Case& c : cases) {
        total.add(c.judgement.verdict);
        per_scenario[c.scenario].add(c.judgement.verdict);
        if (c.judgement.verdict == Verdict::told) {
            ++messages[c.judgement.what];
        }
        if (const auto fault = fault_of(c)) {
            ADD_FAILURE() << *fault << ": " << program << ", " << scenarios[c.scenario].name << ", "
                          << c.call.name << " #" << c.occurrence << " failing with " << c.error
                          << " (undisturbed: " << c.call.line << "): " << c.judgement.what;
        }
    }
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (std::size_t s = 0; s < scenarios.size(); ++s) {
        std::cout << program << ": " << scenarios[s].name << ": " << per_scenario[s].text() << '\n';
    }
    for (const auto& [message, count] : messages) {
        std::cout << program << ": told " << count << " times: " << quoted(message, 200) << '\n';
    }
    std::cout << program << " fault matrix: " << total.text() << ", in " << seconds << " s\n";
}

std::string example(const char* name)
{
    return test::read_file(fs::path(EXAMPLES_DIR) / name);
}

// The image that ztprog makes of a list.
std::string image_of(const std::string& list)
{
    const test::ScratchDir dir;
    test::write_file(dir / "ZT310.prg", list);
    const auto result = test::run_program(program_run(ZTPROG_PATH, {}, dir.path(), "1\n"));
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    return test::read_file(dir / "ZT310.bin");
}

// A list longer than two of the reader's buffers and two of the writer's blocks (its echo is
// longer still), of three lines at least, and no longer: in a build whose buffers are a few
// bytes every read and write is a case of its own.
std::string long_list()
{
    const std::size_t size = 2 * std::max(list_buffer_size, writer_buffer_size);
    std::string list;
    for (std::size_t i = 0; i < 3 || list.size() <= size; ++i) {
        list += std::to_string(i % 256 + 1) + ' ' + std::to_string(216000 + 125 * i) + ' ' +
                std::to_string(125 * (i % 7)) + " remark\n";
    }
    return list;
}

TEST(FaultMatrix, EveryFailingCallOfZtprogIsTold)
{
    const std::string list = example("ZT310.prg");
    const std::vector<Scenario> scenarios = {
        {"the example list, no old image", ZTPROG_PATH, {}, "1\n", {{"ZT310.prg", list}}},
        {"the example list over a longer old image",
         ZTPROG_PATH,
         {},
         "1\n",
         {{"ZT310.prg", list}, {"ZT310.bin", std::string(32768, '\0')}}},
        {"a list that takes more than one read",
         ZTPROG_PATH,
         {},
         "1\n",
         {{"ZT310.prg", long_list()}}},
        {"a list with a channel that has no slot",
         ZTPROG_PATH,
         {},
         "1\n",
         {{"ZT310.prg", "1 433125 145000\n0 216000 0\n2 216125 125\n"}}},
        // Behind a blank line, and behind a byte 26, ztprog reads on to the end of the file.
        {"a list that ends in blank lines",
         ZTPROG_PATH,
         {},
         "1\n",
         {{"ZT310.prg", "1 433125 145000\n2 216000 0\n\n \n"}}},
        {"a list that ends in a byte 26",
         ZTPROG_PATH,
         {},
         "1\n",
         {{"ZT310.prg", "1 433125 145000\r\n2 216000 0\r\n\x1a"}}},
        {"two lists joined at a byte 26",
         ZTPROG_PATH,
         {},
         "1\n",
         {{"ZT310.prg", "1 433125 145000\r\n\x1a"
                        "2 216000 0\r\n\x1a"}}},
        {"no list", ZTPROG_PATH, {}, "1\n", {}, 1},
    };
    run_matrix("ztprog", scenarios);
}

// In a build whose buffers are a few bytes, every few bytes read or written are a case of their
// own: there ztimage's inputs are cut to the first lines of the example and the first slots of
// its image, which still take many blocks of every buffer.
constexpr bool small_buffers =
    std::min({list_buffer_size, writer_buffer_size, read_block_size, image_block_size}) < 256;

TEST(FaultMatrix, EveryFailingCallOfZtimageIsTold)
{
    const std::string whole_list = example("ZT310.prg");
    const std::string list =
        small_buffers ? whole_list.substr(0, whole_list.find('\n', 100) + 1) : whole_list;
    const std::string image = small_buffers ? image_of(list).substr(0, 64) : image_of(list);
    // The image with channel 1 changed, channel 2 blanked and a slot added behind its end
    // (channel 257 of the whole image).
    const std::string changed =
        test::slot_of(1, 2) + std::string(16, '\xFF') + image.substr(32) + test::slot_of(3, 4);
    const std::map<std::string, std::string> files = {
        {"ZT310.prg", list}, {"old.bin", image}, {"new.bin", changed}};
    const std::vector<Scenario> scenarios = {
        {"show", ZTIMAGE_PATH, {"show", "old.bin"}, "", files},
        {"show --raw", ZTIMAGE_PATH, {"show", "--raw", "old.bin"}, "", files},
        {"show of standard input", ZTIMAGE_PATH, {"show", "-"}, image, files},
        // The cut image is shorter than ztprog makes: list says so, with status 1.
        {"list", ZTIMAGE_PATH, {"list", "old.bin"}, "", files, small_buffers ? 1 : 0},
        {"check", ZTIMAGE_PATH, {"check", "ZT310.prg"}, "", files},
        {"check of standard input", ZTIMAGE_PATH, {"check", "-"}, list, files},
        {"diff", ZTIMAGE_PATH, {"diff", "old.bin", "new.bin"}, "", files, 1},
    };
    run_matrix("ztimage", scenarios);
}

// A failure is told with the system's own reason, whatever the reason is, not one of its own:
// the list's open refused with EPERM, the image's with EACCES, and the seek that puts an image
// back at its start for diff's second reading failing with EINVAL.
TEST(FaultMatrix, TellsAFailureWithTheSystemsOwnReason)
{
    require_tracer();
    if (test_ended()) {
        return;
    }
    struct ReasonCase {
        Scenario scenario;
        std::string call;
        std::string target;  // as the trace names it
        std::size_t nth = 1; // the call's occurrence among those of its name on the target
        std::string error;   // what it fails with
        std::string told;    // the line on standard error
    };
    const std::string list = example("ZT310.prg");
    const std::string image = image_of(list);
    const std::vector<ReasonCase> cases = {
        {{"ztprog", ZTPROG_PATH, {}, "1\n", {{"ZT310.prg", list}}},
         "openat",
         "\"ZT310.prg\"",
         1,
         "EPERM",
         "ZT310.prg: cannot open: Operation not permitted"},
        {{"ztprog", ZTPROG_PATH, {}, "1\n", {{"ZT310.prg", list}}},
         "openat",
         "\"ZT310.bin\"",
         1,
         "EACCES",
         "ZT310.bin: cannot write: Permission denied"},
        {{"diff",
          ZTIMAGE_PATH,
          {"diff", "old.bin", "new.bin"},
          "",
          {{"old.bin", image}, {"new.bin", image}}},
         "lseek",
         "\"old.bin\"",
         2,
         "EINVAL",
         "ztimage: old.bin: cannot read: Invalid argument"},
    };
    for (const ReasonCase& c : cases) {
        const Outcome base = run_traced(c.scenario, {});
        std::size_t n = 0;
        std::size_t on_target = 0;
        for (const Call& call : calls_in(base.trace)) {
            if (call.name != c.call) {
                continue;
            }
            ++n;
            if (call.target == c.target && ++on_target == c.nth) {
                break;
            }
        }
        ASSERT_EQ(on_target, c.nth) << c.scenario.name << ": " << c.call << " of " << c.target;
        const Outcome hit = run_traced(c.scenario, {"-e", "inject=" + c.call + ":error=" + c.error +
                                                              ":when=" + std::to_string(n)});
        EXPECT_NE(hit.result.err.find(c.told + "\n"), std::string::npos)
            << c.scenario.name << ", " << c.call << " of " << c.target << " failing with "
            << c.error << ": " << hit.result.err;
        EXPECT_NE(hit.result.status, 0) << c.scenario.name;
    }
}

// The canary reads its standard input, given as its list ("-"), to the end or to a failure,
// then writes two lines and exits 0 whatever became of them: each of its writes failing, or
// interrupted, and each of its reads failing, must be judged silent, or the matrix could not see
// a silent case at all. A read of the list that fails must be told though the output is the
// same.
TEST(FaultMatrix, JudgesAProgramThatIgnoresItsReadAndWriteErrorsSilent)
{
    require_tracer();
    if (test_ended()) {
        return;
    }
    std::vector<Case> cases;
    run_all_cases({{"the canary", CANARY_PATH, {"-"}, "input\n", {}}}, cases, "canary");
    if (test_ended()) {
        return;
    }
    std::size_t writes = 0;
    std::size_t failed_reads = 0;
    for (const Case& c : cases) {
        // Its own reads of its list: in a dynamic build the loader reads the libraries too.
        const bool failed_read =
            c.call.name == "read" && c.call.target == "0" && c.error != interrupted;
        if (c.call.name == "write" || failed_read) {
            writes += c.call.name == "write" ? 1u : 0u;
            failed_reads += failed_read ? 1u : 0u;
            EXPECT_EQ(c.judgement.verdict, Verdict::silent)
                << c.call.name << " #" << c.occurrence << " failing with " << c.error << ": "
                << c.judgement.what;
        }
    }
    EXPECT_EQ(writes, 4u);       // two writes, each failing and interrupted
    EXPECT_EQ(failed_reads, 2u); // the read of its input and the one that meets the end
}

// The judge, on outcomes made by hand: the same outcome is unaffected unless the call's failure
// must be told whatever else happens; a new message with a non-zero status is told, and the
// status alone is told only of a failing write of the messages.
TEST(FaultJudge, JudgesAnOutcomeByWhatTheFailureMustDo)
{
    Outcome base;
    base.result.status = 0;
    base.result.out = "report\n";
    base.files = {{"ZT310.bin", "image"}};
    const test::Duty none;
    const test::Duty must{.must_tell = "a failing close of \"ZT310.prg\" must be told"};
    const test::Duty messages{.writes_the_messages = true};
    EXPECT_EQ(judge(base, base, none).verdict, Verdict::unaffected);
    const Judgement same = judge(base, base, must);
    EXPECT_EQ(same.verdict, Verdict::silent);
    EXPECT_NE(same.what.find(must.must_tell), std::string::npos) << same.what;

    Outcome told = base;
    told.result.status = 1;
    told.result.err = "ZT310.prg: cannot close: Input/output error\n";
    for (const test::Duty& duty : {none, must, messages}) {
        const Judgement judged = judge(base, told, duty);
        EXPECT_EQ(judged.verdict, Verdict::told);
        EXPECT_EQ(judged.what, "ZT310.prg: cannot close: Input/output error");
    }

    Outcome status_alone = base;
    status_alone.result.status = 1;
    EXPECT_EQ(judge(base, status_alone, none).verdict, Verdict::silent);
    EXPECT_EQ(judge(base, status_alone, must).verdict, Verdict::silent);
    EXPECT_EQ(judge(base, status_alone, messages).verdict, Verdict::told);

    // ztimage tells a failure with status 2: its 1 says the images differ.
    const test::Duty of_ztimage{.failure_status = 2};
    Outcome differs = told;
    EXPECT_EQ(judge(base, differs, of_ztimage).verdict, Verdict::silent);
    differs.result.status = 2;
    EXPECT_EQ(judge(base, differs, of_ztimage).verdict, Verdict::told);

    Outcome changed = base;
    changed.files["ZT310.bin"] = "other";
    EXPECT_EQ(judge(base, changed, none).verdict, Verdict::silent);
    Outcome message_alone = base;
    message_alone.result.err = "a new line\n";
    EXPECT_EQ(judge(base, message_alone, must).verdict, Verdict::silent); // status 0
}

// The parser of strace's record, on lines as strace writes them: each call named, its target the
// file a descriptor was opened as, the program's own calls told from the loader's.
TEST(StraceTrace, NamesEachCallItsTargetAndWhoseItIs)
{
    const std::string trace =
        "execve(\"/bin/ztprog\", [\"ztprog\"], 0x7ffd /* 9 vars */) = 0\n"
        "openat(AT_FDCWD, \"/etc/ld.so.cache\", O_RDONLY|O_CLOEXEC) = 3\n"
        "read(3, \"\\177ELF\\2\\1\", 832) = 832\n"
        "close(3)                                = 0\n"
        "rt_sigaction(SIGPIPE, {sa_handler=SIG_IGN, sa_mask=[PIPE], sa_flags=SA_RESTORER}, "
        "NULL, 8) = 0\n"
        "rt_sigaction(SIGINT, NULL, {sa_handler=SIG_DFL}, 8) = 0\n"
        "read(0, \"1\\n\", 4096)                  = 2\n"
        "openat(AT_FDCWD, \"ZT310.prg\", O_RDONLY) = 3\n"
        "read(3, \"1 2, \\\"3\\\")\", 65536) = 9\n"
        "openat(AT_FDCWD, \"missing.bin\", O_RDONLY) = -1 ENOENT (No such file or directory)\n"
        "write(1, \"00 21 \"..., 49)             = -1 ENOSPC (INJECTED)\n"
        "--- SIGPIPE {si_signo=SIGPIPE} ---\n"
        "+++ exited with 1 +++\n";
    struct Expected {
        std::string name;
        std::string target;
        bool own;
    };
    const std::vector<Expected> expected = {
        {"execve", "\"/bin/ztprog\"", false},
        {"openat", "\"/etc/ld.so.cache\"", false},
        {"read", "\"/etc/ld.so.cache\"", false},
        {"close", "\"/etc/ld.so.cache\"", false},
        {"rt_sigaction", "SIGPIPE", true},
        {"rt_sigaction", "SIGINT", false},
        {"read", "0", true},
        {"openat", "\"ZT310.prg\"", true},
        {"read", "\"ZT310.prg\"", true},
        {"openat", "\"missing.bin\"", true},
        {"write", "1", true},
    };
    const std::vector<Call> calls = calls_in(trace);
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].name, expected[i].name) << i;
        EXPECT_EQ(calls[i].target, expected[i].target) << calls[i].line;
        EXPECT_EQ(calls[i].own, expected[i].own) << calls[i].line;
    }
    EXPECT_EQ(test::arguments_of("read(3, \"1 2, \\\"3\\\")\", 65536) = 9"),
              (std::vector<std::string>{"3", "\"1 2, \\\"3\\\")\"", "65536"}));
    const auto third_read = nth_call(trace, "read", 3);
    ASSERT_TRUE(third_read);
    EXPECT_EQ(third_read->target, "\"ZT310.prg\"");
    EXPECT_FALSE(nth_call(trace, "read", 4));
}

// The job count: the last variable that sets a whole number from 1 wins, anything else is
// passed over.
TEST(FaultMatrixJobs, TakesTheJobCountGiven)
{
    const std::vector<std::pair<const char*, unsigned>> cases = {
        {"6", 6}, {"1", 1},  {"15", 15}, {nullptr, 3}, {"", 3},
        {"0", 3}, {"-2", 3}, {"4x", 3},  {" 4", 3},    {"99999999999", 3}};
    for (const auto& [text, jobs] : cases) {
        EXPECT_EQ(test::job_count_in(text, 3), jobs) << (text != nullptr ? text : "(unset)");
    }
}

} // namespace
} // namespace zt
