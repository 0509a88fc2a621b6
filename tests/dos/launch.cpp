// LAUNCH.EXE, the DOS side of the tests: runs a program with its standard error in a file, or
// with some of its standard handles closed, and writes the status the program ended with, which
// DOSBox's shell can do neither of.
//
//   LAUNCH.EXE ERRFILE STATUSFILE CLOSED PROGRAM [ARGUMENTS...]
//
// CLOSED names the handles to close before the run, "-" for none ("02": standard input and
// error). The launcher ends with the program's status, as DOS gave it (int 21h 4Dh).
#include "platform/dos/dos_services.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

using zt::dos::Answer;

std::uint16_t offset_of(const void* p)
{
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

std::uint16_t data_segment()
{
    std::uint16_t ds = 0;
    asm volatile("movw %%ds, %0" : "=r"(ds));
    return ds;
}

// Makes `target` a second handle of the open file `handle` (46h).
bool force_duplicate(std::uint16_t handle, std::uint16_t target)
{
    bool carry = false;
    std::uint16_t ax = 0x4600;
    asm volatile("int $0x21\n\tsetc %0"
                 : "=qm"(carry), "+a"(ax)
                 : "b"(handle), "c"(target)
                 : "memory", "cc");
    return !carry;
}

struct [[gnu::packed]] ExecBlock {
    std::uint16_t environment; // 0: a copy of the launcher's
    std::uint16_t tail_offset;
    std::uint16_t tail_segment;
    std::uint16_t fcb1_offset;
    std::uint16_t fcb1_segment;
    std::uint16_t fcb2_offset;
    std::uint16_t fcb2_segment;
};

std::array<char, 128> tail{};
std::array<char, 37> blank_fcb{};
ExecBlock block{};

// Runs `program` (4Bh, AL 0). DOS may give back no register but CS:IP, so the stack and the
// data segment are kept in the code segment across the call.
bool execute(const char* program)
{
    bool carry = false;
    asm volatile(R"(
        pushl %%ebp
        movw %%ss, %%cs:saved_ss
        movw %%sp, %%cs:saved_sp
        movw %%ds, %%cs:saved_ds
        movw $0x4B00, %%ax
        int $0x21
        cli
        movw %%cs:saved_ss, %%ss
        movw %%cs:saved_sp, %%sp
        sti
        movw %%cs:saved_ds, %%ds
        movw %%cs:saved_ds, %%es
        popl %%ebp
        setc %0
        jmp 1f
    saved_ss: .word 0
    saved_sp: .word 0
    saved_ds: .word 0
    1:
    )"
                 : "=qm"(carry)
                 : "d"(offset_of(program)), "b"(offset_of(&block))
                 : "eax", "ecx", "esi", "edi", "memory", "cc");
    return !carry;
}

std::uint8_t status_of_last_run()
{
    std::uint16_t ax = 0x4D00;
    asm volatile("int $0x21" : "+a"(ax) : : "memory", "cc");
    return static_cast<std::uint8_t>(ax & 0xFF);
}

// The command tail for the program: its arguments, a blank before each, a CR at the end.
void make_tail(int argc, char** argv, int first)
{
    std::size_t n = 1;
    for (int i = first; i < argc; ++i) {
        const std::size_t length = std::strlen(argv[i]);
        if (n + 1 + length + 1 >= tail.size()) {
            break;
        }
        tail[n++] = ' ';
        std::memcpy(tail.data() + n, argv[i], length);
        n += length;
    }
    tail[0] = static_cast<char>(n - 1);
    tail[n] = '\r';
    const std::uint16_t ds = data_segment();
    blank_fcb.fill(0);
    block = {0,  offset_of(tail.data()),      ds, offset_of(blank_fcb.data()),
             ds, offset_of(blank_fcb.data()), ds};
}

void write_status(const char* name, std::uint8_t status)
{
    std::array<char, 5> text{};
    std::size_t n = 0;
    if (status >= 100) {
        text[n++] = static_cast<char>('0' + status / 100);
    }
    if (status >= 10) {
        text[n++] = static_cast<char>('0' + status / 10 % 10);
    }
    text[n++] = static_cast<char>('0' + status % 10);
    text[n++] = '\r';
    text[n++] = '\n';
    const Answer file = zt::dos::create_file(name);
    if (file.error == 0) {
        zt::dos::write_file(file.value, text.data(), static_cast<std::uint16_t>(n));
        zt::dos::close_file(file.value);
    }
}

constexpr std::uint8_t launch_failed = 255;

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        return launch_failed;
    }
    const std::string_view closed = argv[3];
    if (closed.find('2') == std::string_view::npos) {
        const Answer errors = zt::dos::create_file(argv[1]);
        if (errors.error != 0 || !force_duplicate(errors.value, 2)) {
            return launch_failed;
        }
        zt::dos::close_file(errors.value);
    }
    for (const char handle : closed) {
        if (handle >= '0' && handle <= '2') {
            zt::dos::close_file(static_cast<std::uint16_t>(handle - '0'));
        }
    }
    make_tail(argc, argv, 5);
    if (!execute(argv[4])) {
        return launch_failed;
    }
    const std::uint8_t status = status_of_last_run();
    write_status(argv[2], status);
    return status;
}
