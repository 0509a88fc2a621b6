// The start of a DOS program in the small model: code in one segment (CS), its data, bss, heap
// and stack together in another (DS = ES = SS), every pointer an offset in that one.
//
// DOS starts the program with CS:IP and SS:SP from the header that dos.ld writes, and with DS
// and ES pointing at the program segment prefix, where the command line stands. The start code
// makes DS and ES the data segment, clears the bss, and calls dos_start() with the prefix's
// segment; the program's status goes to DOS through the exit call.
#include "platform/dos/dos_services.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

extern "C" {
// The bounds dos.ld gives the bss and the table of constructors.
extern char __bss_start[];
extern char __bss_end[];
using Constructor = void (*)();
extern Constructor __init_array_start[];
extern Constructor __init_array_end[];

// The program's main(); either form of it takes the arguments the C way.
int program_main(int argc, char** argv) __asm__("main");
[[noreturn]] void dos_start(std::uint16_t prefix_segment);
}

// 32-bit code in real mode addresses the stack through ESP, so its upper half is cleared first.
asm(R"(
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    movw %ss, %ax
    movw %es, %bx
    movw %ax, %ds
    movw %ax, %es
    movzwl %sp, %esp
    cld
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    movzwl %bx, %ebx
    pushl %ebx
    calll dos_start
)");

namespace {

// The command tail as DOS gives it: a count, then at most 127 characters and a CR.
constexpr std::uint16_t command_tail_offset = 0x80;
constexpr std::size_t command_tail_size = 128;
constexpr std::size_t most_arguments = 64;

std::array<char, command_tail_size + 1> command_line;
std::array<char*, most_arguments + 2> argument_list;
char no_program_name[] = "";

// Copies the command tail out of the program segment prefix into the data segment.
void copy_command_tail(std::uint16_t prefix_segment)
{
    std::uint16_t from = command_tail_offset;
    std::uint16_t to =
        static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(command_line.data()));
    std::uint16_t count = command_tail_size;
    asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\trep movsb\n\tpopw %%ds"
                 : "+S"(from), "+D"(to), "+c"(count)
                 : "a"(prefix_segment)
                 : "memory");
}

// The words of the command tail, split at blanks as DOS programs split them.
int split_arguments()
{
    const auto length = static_cast<std::size_t>(static_cast<unsigned char>(command_line[0]));
    char* const text = command_line.data() + 1;
    text[length < command_tail_size - 1 ? length : command_tail_size - 1] = '\0';
    int count = 0;
    argument_list[static_cast<std::size_t>(count++)] = no_program_name;
    for (char* p = text; *p != '\0' && count <= static_cast<int>(most_arguments);) {
        while (*p == ' ' || *p == '\t') {
            *p++ = '\0';
        }
        if (*p == '\0' || *p == '\r') {
            break;
        }
        argument_list[static_cast<std::size_t>(count++)] = p;
        while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r') {
            ++p;
        }
        if (*p == '\r') {
            *p = '\0';
        }
    }
    argument_list[static_cast<std::size_t>(count)] = nullptr;
    return count;
}

} // namespace

void dos_start(std::uint16_t prefix_segment)
{
    copy_command_tail(prefix_segment);
    for (Constructor* c = __init_array_start; c != __init_array_end; ++c) {
        (*c)();
    }
    const int argc = split_arguments();
    const int status = program_main(argc, argument_list.data());
    zt::dos::exit_program(static_cast<std::uint8_t>(status));
}
