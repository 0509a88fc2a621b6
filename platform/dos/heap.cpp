// operator new and delete over the arena that the data segment has between the end of the bss and
// the stack. Blocks lie one after another from the arena's start, each behind a header with its
// size; a freed block is merged with free neighbours, and the last one given back to the arena.
// The arena ends a margin below the stack as it stands when a block is asked for, so that the
// calls made after it have room to grow into.
#include "platform/dos/dos_runtime.hpp"

#include <cstddef>
#include <cstdint>
#include <new>

extern "C" char __heap_start[]; // dos.ld: the end of the bss

namespace {

constexpr std::size_t stack_margin = 4096;
constexpr std::size_t alignment = 4;

struct Header {
    std::size_t size; // of the whole block, the header included
    bool free;
};
constexpr std::size_t header_size = (sizeof(Header) + alignment - 1) / alignment * alignment;
constexpr std::size_t smallest_rest = header_size + 16; // a split leaves at least this

char* heap_top = nullptr; // the end of the last block

char* arena_start()
{
    return __heap_start;
}

Header* header_at(char* p)
{
    return reinterpret_cast<Header*>(p);
}

// The highest address the arena may reach now.
char* arena_limit()
{
    char here = 0;
    auto* stack = static_cast<char*>(static_cast<void*>(&here));
    return stack - stack_margin;
}

// A free block of at least `size` bytes, split when much larger; nullptr when there is none.
Header* reuse(std::size_t size)
{
    for (char* p = arena_start(); p != heap_top; p += header_at(p)->size) {
        Header* block = header_at(p);
        if (!block->free || block->size < size) {
            continue;
        }
        if (block->size - size >= smallest_rest) {
            Header* rest = header_at(p + size);
            rest->size = block->size - size;
            rest->free = true;
            block->size = size;
        }
        block->free = false;
        return block;
    }
    return nullptr;
}

Header* extend(std::size_t size)
{
    if (heap_top == nullptr) {
        heap_top = arena_start();
    }
    const char* limit = arena_limit();
    if (heap_top > limit || static_cast<std::size_t>(limit - heap_top) < size) {
        return nullptr;
    }
    Header* block = header_at(heap_top);
    block->size = size;
    block->free = false;
    heap_top += size;
    return block;
}

void* allocate(std::size_t n)
{
    const std::size_t wanted = n + header_size + alignment - 1;
    if (wanted < n) {
        return nullptr;
    }
    const std::size_t size = wanted / alignment * alignment;
    Header* block = heap_top == nullptr ? nullptr : reuse(size);
    if (block == nullptr) {
        block = extend(size);
    }
    return block == nullptr ? nullptr : reinterpret_cast<char*>(block) + header_size;
}

// Merges every run of free blocks, and gives a free last block back to the arena.
void release(void* p)
{
    if (p == nullptr) {
        return;
    }
    header_at(static_cast<char*>(p) - header_size)->free = true;
    char* last_used_end = arena_start();
    for (char* q = arena_start(); q != heap_top;) {
        Header* block = header_at(q);
        while (block->free && q + block->size != heap_top && header_at(q + block->size)->free) {
            block->size += header_at(q + block->size)->size;
        }
        q += block->size;
        if (!block->free) {
            last_used_end = q;
        }
    }
    heap_top = last_used_end;
}

void* allocate_or_end(std::size_t n)
{
    void* p = allocate(n);
    if (p == nullptr) {
        zt::dos::end_with_message("out of memory");
    }
    return p;
}

} // namespace

void* operator new(std::size_t n)
{
    return allocate_or_end(n);
}

void* operator new[](std::size_t n)
{
    return allocate_or_end(n);
}

void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return allocate(n);
}

void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return allocate(n);
}

void operator delete(void* p) noexcept
{
    release(p);
}

void operator delete[](void* p) noexcept
{
    release(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    release(p);
}
