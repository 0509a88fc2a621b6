# Cross-builds for 64-bit ARM Linux (arm64: a Raspberry Pi 3 or later with a 64-bit system) with
# Debian's g++-aarch64-linux-gnu, and runs what it builds under qemu-user's qemu-aarch64.
#
# Every executable links -static, the tests too: qemu-aarch64 then needs no ARM library tree
# beside it, and the programs are the ones the packages carry. No binfmt_misc registration is
# assumed, so nothing ARM is started by name alone: CTest starts each test through
# CMAKE_CROSSCOMPILING_EMULATOR, and the tests that start ztprog or ztimage as processes go
# through the same emulator (ZT_PROGRAM_LAUNCHER in tests/CMakeLists.txt).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZT_SYSTEM posix)

set(ZT_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${ZT_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZT_CROSS_TRIPLE}-g++)

include(${CMAKE_CURRENT_LIST_DIR}/cross_target_tree.cmake)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(ZT_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
  if(ZT_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZT_QEMU_AARCH64})
  endif()
endif()
