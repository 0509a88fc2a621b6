// The fault matrix's judge: a run with one system call made to fail, held against the same run
// undisturbed.
#pragma once

#include "tests/program_runner.hpp"

#include <cstddef>
#include <map>
#include <string>

namespace zt::test {

// A run that has not ended after this long is killed, and counts as a failure of its own.
constexpr int time_limit_seconds = 20;

struct Outcome {
    test::ProgramResult result;
    std::map<std::string, std::string> files; // the scratch directory after the run
    std::string trace;                        // strace's record of the run
};

// broken: the case could not be made (the failure did not land on the call meant).
enum class Verdict { unaffected, told, silent, broken };

struct Judgement {
    Verdict verdict = Verdict::silent;
    std::string what; // told: the message; silent: what differed
};

// What the failure of one call must do. Any failure that changes the outcome must be told; some
// must be told whatever else happens, even when the run's output and files come out the same:
// after a failing fstat, read or close of its list or of an image the program cannot know that
// it had the file whole and as it is, and a failing close of a file it wrote may have lost its
// bytes (on a network disk, say), though strace leaves them in place.
struct Duty {
    bool writes_the_messages = false; // a write to standard error: the status alone tells
    std::string must_tell{}; // why it must be told whatever else happens; empty when it need not
    // The status that tells a failure (ztimage's 2, where 1 tells findings or differences); 0
    // for any status but 0.
    int failure_status = 0;
};

// unaffected: the same status, output and files, where the duty does not make it silent; told:
// the failure status and a line that the undisturbed run did not print (the status alone when
// the call that failed writes the messages); silent: anything else, with what differed or why
// it had to be told.
Judgement judge(const Outcome& base, const Outcome& hit, const Duty& duty);

// `text` between double quotes, cut after `longest` bytes, its control bytes written out.
std::string quoted(std::string text, std::size_t longest = 90);

} // namespace zt::test
