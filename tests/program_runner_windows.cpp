// The Windows counterpart of program_runner_posix.cpp: the program is started with CreateProcess,
// its standard streams handed over as inheritable handles of files in a scratch directory.
#include "tests/program_runner.hpp"

#include "tests/test_support.hpp"

#include <stdexcept>
#include <string>
#include <utility>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace zt::test {

namespace {

// A handle closed when the object goes. Move-only.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle& operator=(Handle&&) = delete;
    ~Handle()
    {
        if (valid()) {
            ::CloseHandle(handle_);
        }
    }

    [[nodiscard]] bool valid() const
    {
        return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE;
    }
    [[nodiscard]] HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// A handle the child inherits, for reading an existing file or writing a new one.
Handle open_inheritable(const std::filesystem::path& path, bool for_writing)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle handle(::CreateFileW(path.c_str(), for_writing ? GENERIC_WRITE : GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                for_writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!handle.valid()) {
        throw std::runtime_error("cannot open " + path.string() + ": error " +
                                 std::to_string(::GetLastError()));
    }
    return handle;
}

// One word of a command line, quoted so that the C runtime's parser gives it back unchanged:
// backslashes count only before a quote, where they are doubled.
std::wstring quoted(const std::wstring& word)
{
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, L'\\');
    return text + L"\"";
}

std::wstring command_line(const ProgramRun& run, const std::filesystem::path& program)
{
    std::wstring line = quoted(program.wstring());
    for (const auto& argument : run.arguments) {
        line += L' ';
        line += quoted(std::filesystem::path(argument).wstring());
    }
    return line;
}

// An exit code with both top bits set is an exception's status (0xC0000005 for an access
// violation): the program did not exit, it crashed.
int exit_status(DWORD code)
{
    return (code & 0xC0000000u) == 0xC0000000u ? -1 : static_cast<int>(code);
}

DWORD run_to_exit(const ProgramRun& run, HANDLE input, HANDLE output, HANDLE errors)
{
    const auto program = std::filesystem::absolute(run.program);
    std::wstring line = command_line(run, program);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = errors;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          run.directory.c_str(), &startup, &process)) {
        throw std::runtime_error("cannot start " + program.string() + ": error " +
                                 std::to_string(::GetLastError()));
    }
    const Handle child(process.hProcess);
    const Handle thread(process.hThread);
    ::WaitForSingleObject(child.get(), INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(child.get(), &code);
    return code;
}

} // namespace

ProgramResult run_program(const ProgramRun& run)
{
    const ScratchDir capture;
    const auto input_path = run.input_path.empty() ? capture / "stdin" : run.input_path;
    const auto output_path = run.output_path.empty() ? capture / "stdout" : run.output_path;
    const auto errors_path = run.errors_path.empty() ? capture / "stderr" : run.errors_path;
    if (run.input_path.empty()) {
        write_file(input_path, run.input);
    }

    DWORD code = 0;
    {
        const Handle input =
            run.close_input ? Handle(INVALID_HANDLE_VALUE) : open_inheritable(input_path, false);
        const Handle output = open_inheritable(output_path, true);
        const Handle errors = open_inheritable(errors_path, true);
        code = run_to_exit(run, input.get(), output.get(), errors.get());
    }

    ProgramResult result;
    result.status = exit_status(code);
    if (run.output_path.empty()) {
        result.out = read_file(output_path);
    }
    if (run.errors_path.empty()) {
        result.err = read_file(errors_path);
    }
    return result;
}

} // namespace zt::test
