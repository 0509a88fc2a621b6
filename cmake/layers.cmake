# The program's layers, one static library per folder:
#
#   zt_platform  <-  zt_channels  <-  zt_image  <-  zt_convert  <-  zt_run
#
# and beside zt_run the faces that stand on the layers below it: zt_ztimage (on zt_image) and
# zt_web (on zt_convert and zt_ztimage).
#
# Each links only the layers below it, and the build holds it to that: a layer's headers are
# reachable only through an include root of its own (build/include/<target>/<folder>, a link to
# the folder), which only the targets linking the layer get. So `#include "run/..."` from a
# folder that does not link zt_run fails to compile; the source tree's root is on no include
# path.
function(zt_include_root target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  set(zt_include_root_dir ${root} PARENT_SCOPE)
endfunction()

# zt_add_layer(<target> <folder> SOURCES <files...> [DEPENDS <layers...>])
function(zt_add_layer target folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  zt_include_root(${target} ${folder})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${zt_include_root_dir})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} PRIVATE zt_warnings)
  # A toolchain that builds for size may name the layers of the hot loop to build for speed.
  if(target IN_LIST ZT_FAST_LAYERS)
    target_compile_options(${target} PRIVATE ${ZT_FAST_OPTIONS})
  endif()
endfunction()
