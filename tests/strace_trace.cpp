#include "tests/strace_trace.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace zt::test {

// The arguments of a trace line, split at the commas outside quotes, up to the closing bracket.
std::vector<std::string> arguments_of(const std::string& line)
{
    std::vector<std::string> arguments(1);
    bool quoted = false;
    for (std::size_t i = line.find('(') + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '\\') {
            arguments.back() += line.substr(i++, 2);
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == ')') {
            break;
        } else if (!quoted && c == ',') {
            arguments.emplace_back();
            continue;
        }
        if (!(arguments.back().empty() && c == ' ')) {
            arguments.back() += c;
        }
    }
    return arguments;
}

// The calls of a trace in order. A call on a descriptor that the trace shows opened names the
// file instead of the number: the numbers of one run and another may differ, since a child
// started while another thread of the tests holds a file open inherits that descriptor.
//
// The program's own calls are those on the standard descriptors, the opens of a name in the
// current directory and what is done on the descriptors they give, and the ignoring of SIGPIPE;
// the rest are the loader's and the runtimes'.
std::vector<Call> calls_in(const std::string& trace)
{
    std::vector<Call> calls;
    std::map<std::string, std::string> opened; // descriptor -> the name it was opened with
    std::set<std::string> own_descriptors = {"0", "1", "2"};
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const auto name_end = std::find_if_not(line.begin(), line.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        });
        if (name_end == line.begin() || name_end == line.end() || *name_end != '(') {
            continue;
        }
        Call call{std::string(line.begin(), name_end), {}, line};
        const auto arguments = arguments_of(line);
        const std::string& first = arguments.front();
        if (call.name == "open" || call.name == "openat") {
            call.target = call.name == "openat" && arguments.size() > 1 ? arguments[1] : first;
            call.own = !call.target.starts_with("\"/");
            const std::size_t result = line.rfind(" = ");
            const std::string fd =
                result == std::string::npos
                    ? ""
                    : line.substr(result + 3, line.find(' ', result + 3) - result - 3);
            if (!fd.starts_with('-')) {
                opened[fd] = call.target;
                if (call.own) {
                    own_descriptors.insert(fd);
                }
            }
        } else if (call.name == "rt_sigaction") {
            call.target = first;
            call.own = first == "SIGPIPE";
        } else {
            const auto known = opened.find(first);
            call.target = known != opened.end() ? known->second : first;
            call.own = own_descriptors.count(first) != 0;
            if (call.name == "close") {
                own_descriptors.erase(first);
                opened.erase(first);
            }
        }
        calls.push_back(std::move(call));
    }
    return calls;
}

// The Nth call of its kind in `trace`, if the run made that many.
std::optional<Call> nth_call(const std::string& trace, std::string_view name, std::size_t n)
{
    std::size_t seen = 0;
    for (const Call& call : calls_in(trace)) {
        if (call.name == name && ++seen == n) {
            return call;
        }
    }
    return std::nullopt;
}

} // namespace zt::test
