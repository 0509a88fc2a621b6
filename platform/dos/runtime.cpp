// The pieces of a C and C++ runtime that the programs need and DOS does not have: memory and
// string functions, errno, the 64-bit arithmetic the compiler leaves to helpers, and what the
// standard library calls where it would throw. Compiled without builtins, so that no loop here
// is turned back into a call of itself.
#include "platform/dos/dos_runtime.hpp"
#include "platform/dos/dos_services.hpp"

#include <bits/functexcept.h>
#include <cstddef>
#include <cstdint>

namespace zt::dos {

void end_with_message(std::string_view what)
{
    constexpr std::string_view line_end = "\r\n";
    write_file(2, what.data(), static_cast<std::uint16_t>(what.size()));
    write_file(2, line_end.data(), static_cast<std::uint16_t>(line_end.size()));
    exit_program(status_cannot_go_on);
}

} // namespace zt::dos

namespace {

int error_number = 0;

using std::uint32_t;
using std::uint64_t;

struct Halves {
    uint32_t low;
    uint32_t high;
};

Halves halves(uint64_t v)
{
    return {static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
}

uint64_t joined(Halves h)
{
    return static_cast<uint64_t>(h.high) << 32 | h.low;
}

// Long division a bit at a time: only shifts by one, which the compiler does without a helper.
uint64_t divide(uint64_t dividend, uint64_t divisor, uint64_t* remainder)
{
    uint64_t quotient = 0;
    uint64_t rest = 0;
    for (int bit = 0; bit < 64; ++bit) {
        rest = rest << 1 | dividend >> 63;
        dividend <<= 1;
        quotient <<= 1;
        if (rest >= divisor) {
            rest -= divisor;
            quotient |= 1;
        }
    }
    if (remainder != nullptr) {
        *remainder = rest;
    }
    return quotient;
}

uint64_t magnitude(std::int64_t v)
{
    return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

std::int64_t with_sign(uint64_t v, bool negative)
{
    return static_cast<std::int64_t>(negative ? 0 - v : v);
}

} // namespace

extern "C" {

int* __errno_location()
{
    return &error_number;
}

// The forward copies, fills and searches are each one string instruction, which a 386 runs far
// faster than a loop of the same bytes: ES is DS in the small model, and the start code clears
// the direction flag. No count reaches 64 Ki in a 64 KiB segment, so CX, SI and DI serve.
void* memcpy(void* to, const void* from, std::size_t n)
{
    void* d = to;
    asm volatile("rep movsb" : "+D"(d), "+S"(from), "+c"(n) : : "memory");
    return to;
}

void* memmove(void* to, const void* from, std::size_t n)
{
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    if (d <= s) {
        return memcpy(to, from, n);
    }
    while (n-- != 0) {
        d[n] = s[n];
    }
    return to;
}

void* memset(void* to, int value, std::size_t n)
{
    void* d = to;
    asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
    return to;
}

int memcmp(const void* a, const void* b, std::size_t n)
{
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (; n != 0; --n, ++x, ++y) {
        if (*x != *y) {
            return *x < *y ? -1 : 1;
        }
    }
    return 0;
}

// After the search DI stands one past the byte that stopped it, and ZF says whether it matched.
void* memchr(const void* p, int value, std::size_t n)
{
    if (n == 0) {
        return nullptr;
    }
    const unsigned char* at = static_cast<const unsigned char*>(p);
    bool found = false;
    asm volatile("repne scasb" : "+D"(at), "+c"(n), "=@ccz"(found) : "a"(value) : "memory");
    return found ? const_cast<unsigned char*>(at - 1) : nullptr;
}

std::size_t strlen(const char* s)
{
    std::size_t n = 0;
    while (s[n] != '\0') {
        ++n;
    }
    return n;
}

uint64_t __udivdi3(uint64_t a, uint64_t b)
{
    return divide(a, b, nullptr);
}

uint64_t __umoddi3(uint64_t a, uint64_t b)
{
    uint64_t rest = 0;
    divide(a, b, &rest);
    return rest;
}

std::int64_t __divdi3(std::int64_t a, std::int64_t b)
{
    return with_sign(divide(magnitude(a), magnitude(b), nullptr), (a < 0) != (b < 0));
}

std::int64_t __moddi3(std::int64_t a, std::int64_t b)
{
    uint64_t rest = 0;
    divide(magnitude(a), magnitude(b), &rest);
    return with_sign(rest, a < 0);
}

uint64_t __ashldi3(uint64_t v, int shift)
{
    const Halves h = halves(v);
    const auto n = static_cast<unsigned>(shift) & 63u;
    if (n == 0) {
        return v;
    }
    if (n >= 32) {
        return joined({0, h.low << (n - 32)});
    }
    return joined({h.low << n, h.high << n | h.low >> (32 - n)});
}

uint64_t __lshrdi3(uint64_t v, int shift)
{
    const Halves h = halves(v);
    const auto n = static_cast<unsigned>(shift) & 63u;
    if (n == 0) {
        return v;
    }
    if (n >= 32) {
        return joined({h.high >> (n - 32), 0});
    }
    return joined({h.low >> n | h.high << (32 - n), h.high >> n});
}

std::int64_t __ashrdi3(std::int64_t v, int shift)
{
    const auto n = static_cast<unsigned>(shift) & 63u;
    const uint64_t logical = __lshrdi3(static_cast<uint64_t>(v), static_cast<int>(n));
    if (v >= 0 || n == 0) {
        return static_cast<std::int64_t>(logical);
    }
    return static_cast<std::int64_t>(logical | ~__lshrdi3(~uint64_t{0}, static_cast<int>(n)));
}

// Static objects are never destroyed: the program ends through DOS, which closes its files.
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*)
{
    return 0;
}

void __cxa_pure_virtual()
{
    zt::dos::end_with_message("pure virtual function called");
}

} // extern "C"

// Where the standard library would throw, the run ends with what it would have said.
namespace std {

void __throw_bad_alloc()
{
    zt::dos::end_with_message("out of memory");
}

void __throw_bad_array_new_length()
{
    zt::dos::end_with_message("out of memory");
}

void __throw_length_error(const char* what)
{
    zt::dos::end_with_message(what);
}

void __throw_logic_error(const char* what)
{
    zt::dos::end_with_message(what);
}

void __throw_out_of_range(const char* what)
{
    zt::dos::end_with_message(what);
}

void __throw_out_of_range_fmt(const char* what, ...)
{
    zt::dos::end_with_message(what);
}

void __throw_invalid_argument(const char* what)
{
    zt::dos::end_with_message(what);
}

} // namespace std
