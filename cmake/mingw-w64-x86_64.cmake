# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix).
#
# The posix flavour of the compiler carries the full thread library. Every executable links
# -static, so an .exe needs no runtime DLL beside it: one that does fails to start under Wine
# with status 53 and no message. Tests run under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZT_SYSTEM windows)

set(ZT_CROSS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZT_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZT_CROSS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZT_CROSS_TRIPLE}-windres)

include(${CMAKE_CURRENT_LIST_DIR}/cross_target_tree.cmake)

# Tests run under Wine as cmake/wine.sh starts it (the same script sets up the prefix).
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine.sh)
endif()
