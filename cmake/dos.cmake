# Cross-builds ZTPROG.EXE and ZTIMAGE.EXE for DOS with Debian's clang and lld: real-mode 32-bit
# code (-m16, a 386 or later), the small model (platform/dos/dos.ld), no C library. The 32-bit
# libstdc++ headers (lib32stdc++-12-dev, libc6-dev-i386) give <array>, <string> and the rest;
# nothing of their runtime is linked, platform/dos/ gives what the programs need of one.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(ZT_SYSTEM dos)

find_program(CMAKE_CXX_COMPILER NAMES clang++-14 clang++ REQUIRED)
find_program(ZT_OBJCOPY NAMES llvm-objcopy-14 llvm-objcopy objcopy REQUIRED)

# The kernel's <asm/errno.h>, under the 64-bit system's directory, is looked for last: it is the
# same for 32-bit code, and only <cerrno> reaches it.
set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386 -idirafter /usr/include/x86_64-linux-gnu -fno-exceptions -fno-rtti -fno-pic \
-fno-asynchronous-unwind-tables -fno-unwind-tables -fno-threadsafe-statics -fno-stack-protector \
-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG" CACHE STRING "The code is made small: it has 64 KiB")
# But for the layers of ztprog's loop over the list (the scan, the encoder, the echo), made for
# size with speed kept: -Os runs a list of 2,048 entries in about two thirds of the time that
# -Oz takes, and keeps ZTIMAGE.EXE, which links zt_channels too, within its 64 KiB of code
# (DEVELOPING.md, "DOS").
set(ZT_FAST_LAYERS zt_convert zt_channels)
set(ZT_FAST_OPTIONS $<$<CONFIG:Release>:-Os>)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -static -fuse-ld=lld -Wl,--gc-sections \
-Wl,--no-check-sections")
# The compiler is tried without linking: a program links only with the runtime of platform/dos/.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The buffers fit the 64 KiB data segment beside the 32 KiB image (platform/buffer_sizes.hpp):
# a list of 2,048 entries is read in five calls of DOS, and its echo written in a call for each
# 4 KiB.
set(ZT_LIST_BUFFER_SIZE 8192)
set(ZT_WRITER_BUFFER_SIZE 4096)
set(ZT_READ_BLOCK_SIZE 1024)
set(ZT_IMAGE_BLOCK_SIZE 512)
