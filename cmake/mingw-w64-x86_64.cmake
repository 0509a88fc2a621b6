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

# Wine without its preloader (as Debian ships it) now and then fails to start, "failed to map
# the shared user data", when address space randomisation puts something where Wine wants its
# fixed mappings. Run under `setarch -R` wherever the system lets a process turn that off.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(ZT_WINE NAMES wine)
  find_program(ZT_SETARCH NAMES setarch)
  if(ZT_WINE AND ZT_SETARCH)
    execute_process(COMMAND ${ZT_SETARCH} ${CMAKE_HOST_SYSTEM_PROCESSOR} -R true
      RESULT_VARIABLE zt_setarch_status OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(ZT_WINE AND zt_setarch_status EQUAL 0)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZT_SETARCH} ${CMAKE_HOST_SYSTEM_PROCESSOR} -R ${ZT_WINE})
  elseif(ZT_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZT_WINE})
  endif()
endif()
