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

// unaffected: the same status, output and files; told: a non-zero status and a line that the
// undisturbed run did not print (the status alone when `writes_the_messages`: the call that
// failed was a write to standard error); silent: anything else, with what differed.
Judgement judge(const Outcome& base, const Outcome& hit, bool writes_the_messages);

// `text` between double quotes, cut after `longest` bytes, its control bytes written out.
std::string quoted(std::string text, std::size_t longest = 90);

} // namespace zt::test
