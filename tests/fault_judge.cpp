/*
 * Holds a run with one failed call against the undisturbed run and returns a verdict with the
 * words that explain it. An outcome equal in status, output and files is settled first; otherwise
 * the run counts as told when it failed and printed a complete line the undisturbed run lacks, or
 * when the duty lets the status alone suffice. What remains is silent, and the text helpers then
 * describe how the two runs differ.
 */
#include "tests/fault_judge.hpp"

#include "tests/test_support.hpp"

#include <csignal>
#include <set>
#include <vector>

namespace zt::test {

namespace {

// The complete lines of `text`.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    // An unterminated tail is dropped: "a\nb" gives only "a", so a message cut off before its
    // newline does not count as a line.
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}

// The complete lines of `text` that `before` did not have.
std::vector<std::string> new_lines(const std::string& before, const std::string& text)
{
    const auto old_lines = lines_of(before);
    // Lines are compared as a set, so a line the undisturbed run printed once is not new when it
    // is printed twice.
    const std::set<std::string> known(old_lines.begin(), old_lines.end());
    std::vector<std::string> found;
    for (const std::string& line : lines_of(text)) {
        if (known.count(line) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

} // namespace

std::string quoted(std::string text, std::size_t longest)
{
    // The cut comes before the escaping, so `longest` counts bytes of the input and the result can
    // be longer.
    if (text.size() > longest) {
        text = text.substr(0, longest) + "...";
    }
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            out += "\\x" + test::hex(std::string_view(&c, 1));
        } else {
            out += c;
        }
    }
    return out + '"';
}

namespace {

// How two byte strings differ, in a few words.
std::string difference(const std::string& actual, const std::string& expected)
{
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    const std::size_t line_start = expected.rfind('\n', at == 0 ? 0 : at - 1);
    // Backs up to the start of the differing line. With "ab\ncX" against "ab\ncd", `at` is 4, the
    // newline is found at 2 and `from` is 3. A difference at byte 0 stays at 0 even if `expected`
    // begins with a newline.
    const std::size_t from = line_start == std::string::npos || at == 0 ? 0 : line_start + 1;
    return std::to_string(actual.size()) + " bytes where the undisturbed run had " +
           std::to_string(expected.size()) + "; from byte " + std::to_string(from) + ": " +
           quoted(actual.substr(from, 60)) + " instead of " + quoted(expected.substr(from, 60));
}

std::string status_text(const test::ProgramResult& result)
{
    // Must precede the general signal test, which would also match SIGKILL.
    if (result.signal == SIGKILL) {
        return "killed: it had not ended after " + std::to_string(time_limit_seconds) + " s";
    }
    if (result.signal != 0) {
        return "ended by signal " + std::to_string(result.signal);
    }
    return "exit " + std::to_string(result.status);
}

// Everything in which `hit` differs from `base`.
std::string differences(const Outcome& base, const Outcome& hit)
{
    // The status pair is always listed, so the text is never empty.
    std::vector<std::string> parts{status_text(hit.result) +
                                   " (undisturbed: " + status_text(base.result) + ")"};
    if (hit.result.out != base.result.out) {
        parts.push_back("stdout: " + difference(hit.result.out, base.result.out));
    }
    if (hit.result.err != base.result.err) {
        parts.push_back("stderr: " + difference(hit.result.err, base.result.err));
    }
    for (const auto& [name, bytes] : base.files) {
        const auto found = hit.files.find(name);
        if (found == hit.files.end()) {
            parts.push_back(name + " is missing");
        } else if (found->second != bytes) {
            parts.push_back(name + ": " + difference(found->second, bytes));
        }
    }
    for (const auto& [name, bytes] : hit.files) {
        if (base.files.count(name) == 0) {
            parts.push_back(name + " is new (" + std::to_string(bytes.size()) + " bytes)");
        }
    }
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : "; ") + part;
    }
    return text;
}

} // namespace

Judgement judge(const Outcome& base, const Outcome& hit, const Duty& duty)
{
    const auto& b = base.result;
    const auto& h = hit.result;
    // Two runs ended by the same signal are not unaffected: both must have exited.
    if (h.signal == 0 && b.signal == 0 && h.status == b.status && h.out == b.out &&
        h.err == b.err && hit.files == base.files) {
        if (!duty.must_tell.empty()) {
            return {Verdict::silent,
                    duty.must_tell + ", but the run went on as if it had not failed"};
        }
        return {Verdict::unaffected, {}};
    }
    const bool writes_the_messages = duty.writes_the_messages;
    // With a failure status of 2, an exit of 1 is no failure; with 0, any non-zero exit is one.
    const bool failed =
        (duty.failure_status != 0 ? h.status == duty.failure_status : h.status != 0) ||
        h.signal != 0;
    auto messages = new_lines(b.out, h.out);
    const auto on_errors = new_lines(b.err, h.err);
    messages.insert(messages.end(), on_errors.begin(), on_errors.end());
    // A killed run is never told, whatever it printed. Changed files do not matter here.
    if (failed && h.signal != SIGKILL && (!messages.empty() || writes_the_messages)) {
        std::string told;
        for (const std::string& line : messages) {
            told += (told.empty() ? "" : " / ") + line;
        }
        // `messages` can be empty here only when the duty accepts the status alone.
        return {Verdict::told, messages.empty() ? "(the status alone)" : told};
    }
    return {Verdict::silent, differences(base, hit)};
}

} // namespace zt::test
