# The part every cross toolchain file here shares, included once it has named its compilers:
# libraries, headers and packages come from the target's tree under /usr/TRIPLE alone, programs
# from the build machine, and every executable links -static, so that it needs nothing of that
# tree where it runs.
#
#   set(ZT_CROSS_TRIPLE aarch64-linux-gnu)
#   include(${CMAKE_CURRENT_LIST_DIR}/cross_target_tree.cmake)
if(NOT ZT_CROSS_TRIPLE)
  message(FATAL_ERROR "ZT_CROSS_TRIPLE is not set")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${ZT_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
