# Cross-builds for 64-bit IBM Z Linux (s390x) with Debian's g++-s390x-linux-gnu, and runs what it
# builds under qemu-user's qemu-s390x. It is here for its byte order, not its users: s390x is
# big-endian, so its suite, the images it makes and their match with the native build's hold
# every word of the list scan, the record and the echo to the one order of
# platform/little_endian.hpp. Static and started through the emulator, as the arm64 build is
# (cmake/aarch64-linux-gnu.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ZT_SYSTEM posix)

set(ZT_CROSS_TRIPLE s390x-linux-gnu)
set(CMAKE_C_COMPILER ${ZT_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZT_CROSS_TRIPLE}-g++)

include(${CMAKE_CURRENT_LIST_DIR}/cross_target_tree.cmake)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(ZT_QEMU_S390X NAMES qemu-s390x qemu-s390x-static)
  if(ZT_QEMU_S390X)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZT_QEMU_S390X})
  endif()
endif()
