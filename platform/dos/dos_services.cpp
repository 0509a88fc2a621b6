/*
 * Wraps DOS's int 21h services for files and for ending the program. The file functions fill a
 * Registers and pass it to call(), which turns the carry flag into an Answer holding a value or an
 * error code. Where DOS answers outside AX, the caller picks the value from the same Registers,
 * which call() has updated.
 */
#include "platform/dos/dos_services.hpp"

namespace zt::dos {

namespace {

struct Registers {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    std::uint16_t cx = 0;
    std::uint16_t dx = 0;
};

// The offset of an object in the data segment, as DOS takes it in DX.
std::uint16_t offset_of(const void* p)
{
    // DOS pairs this offset with DS, so the object must lie in the segment DS points to.
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

// One int 21h; the answer's error is AX when the carry flag came back set.
Answer call(Registers& r)
{
    bool carry = false;
    // The "memory" clobber makes the compiler store buffers before the interrupt and reload them
    // after it, since DOS reads and writes them unseen.
    asm volatile("int $0x21\n\tsetc %0"
                 : "=qm"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
                 :
                 : "memory", "cc");
    return carry ? Answer{0, r.ax} : Answer{r.ax, 0};
}

Position seek(std::uint16_t handle, std::uint8_t from, std::uint32_t offset)
{
    // AL holds the origin and CX:DX the offset: 0x12345 goes as CX 1, DX 0x2345.
    Registers r{.ax = static_cast<std::uint16_t>(0x4200u | from),
                .bx = handle,
                .cx = static_cast<std::uint16_t>(offset >> 16),
                .dx = static_cast<std::uint16_t>(offset & 0xFFFFu)};
    const Answer answer = call(r);
    if (answer.error != 0) {
        return {0, answer.error};
    }
    // DX is widened first, as 16 bits have no room for the shift.
    return {static_cast<std::uint32_t>(r.dx) << 16 | r.ax, 0};
}

} // namespace

Answer open_file(const char* name, OpenMode mode)
{
    Registers r{.ax = static_cast<std::uint16_t>(0x3D00u | static_cast<unsigned>(mode)),
                .dx = offset_of(name)};
    return call(r);
}

Answer create_file(const char* name)
{
    // A file that already has this name is cut to length zero.
    Registers r{.ax = 0x3C00, .cx = 0, .dx = offset_of(name)};
    return call(r);
}

Answer close_file(std::uint16_t handle)
{
    Registers r{.ax = 0x3E00, .bx = handle};
    return call(r);
}

Answer read_file(std::uint16_t handle, void* into, std::uint16_t count)
{
    Registers r{.ax = 0x3F00, .bx = handle, .cx = count, .dx = offset_of(into)};
    return call(r);
}

Answer write_file(std::uint16_t handle, const void* from, std::uint16_t count)
{
    Registers r{.ax = 0x4000, .bx = handle, .cx = count, .dx = offset_of(from)};
    return call(r);
}

Position seek_from_start(std::uint16_t handle, std::uint32_t offset)
{
    return seek(handle, 0, offset);
}

Position seek_from_current(std::uint16_t handle, std::int32_t offset)
{
    // A negative offset keeps its two's complement bits: -1 goes as 0xFFFF in both CX and DX.
    return seek(handle, 1, static_cast<std::uint32_t>(offset));
}

Position seek_from_end(std::uint16_t handle, std::int32_t offset)
{
    return seek(handle, 2, static_cast<std::uint32_t>(offset));
}

Answer device_information(std::uint16_t handle)
{
    Registers r{.ax = 0x4400, .bx = handle};
    const Answer answer = call(r);
    // DOS returns the device word in DX, so AX serves only as the error code.
    return answer.error != 0 ? answer : Answer{r.dx, 0};
}

Answer file_attributes(const char* name)
{
    Registers r{.ax = 0x4300, .dx = offset_of(name)};
    const Answer answer = call(r);
    return answer.error != 0 ? answer : Answer{r.cx, 0};
}

void exit_program(std::uint8_t status)
{
    asm volatile("int $0x21" : : "a"(static_cast<std::uint16_t>(0x4C00u | status)));
    __builtin_unreachable();
}

} // namespace zt::dos
