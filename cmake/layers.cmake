# The program's layers, from the ground up: one folder and one static library each (zt_<folder>),
# each linking the layers named for it, every one of them earlier in the list. This list is the
# one statement of the layers: zt_add_layer() takes a folder's links from it, the layer probes of
# tests/CMakeLists.txt are made from it, and a test holds ARCHITECTURE.md's table of the layers to
# it (cmake/check_layer_table.cmake). Each layer also names a header of its own, which the
# probes include.
set(zt_layers platform channels image convert inspect run ztimage web)
set(zt_layer_platform_links)
set(zt_layer_platform_header platform/byte_stream.hpp)
set(zt_layer_channels_links platform)
set(zt_layer_channels_header channels/channel_entry.hpp)
set(zt_layer_image_links channels)
set(zt_layer_image_header image/image_slots.hpp)
set(zt_layer_convert_links image)
set(zt_layer_convert_header convert/conversion.hpp)
set(zt_layer_inspect_links image)
set(zt_layer_inspect_header inspect/check.hpp)
set(zt_layer_run_links convert)
set(zt_layer_run_header run/programming_run.hpp)
set(zt_layer_ztimage_links inspect)
set(zt_layer_ztimage_header ztimage/tool.hpp)
set(zt_layer_web_links convert inspect)
set(zt_layer_web_header web/list_analysis.hpp)

# What each layer reaches: the layers it links, and theirs (zt_layer_<folder>_reach); a layer
# that names a link not before it in the list stops the configuration.
set(zt_layers_before)
foreach(zt_layer IN LISTS zt_layers)
  set(zt_layer_${zt_layer}_reach)
  foreach(zt_link IN LISTS zt_layer_${zt_layer}_links)
    if(NOT zt_link IN_LIST zt_layers_before)
      message(FATAL_ERROR "the layer ${zt_layer} links ${zt_link}, which is not below it")
    endif()
    list(APPEND zt_layer_${zt_layer}_reach ${zt_link} ${zt_layer_${zt_link}_reach})
  endforeach()
  list(REMOVE_DUPLICATES zt_layer_${zt_layer}_reach)
  list(APPEND zt_layers_before ${zt_layer})
endforeach()
unset(zt_layers_before)

# Each layer links only the layers it reaches, and the build holds it to that: a layer's headers
# are reachable only through an include root of its own (build/include/<target>/<folder>, a
# link to the folder), which only the targets linking the layer get. So `#include "run/..."`
# from a folder that does not link zt_run fails to compile; the source tree's root is on no
# include path.
function(zt_include_root target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  set(zt_include_root_dir ${root} PARENT_SCOPE)
endfunction()

# zt_add_layer(<folder> SOURCES <files...>): the library zt_<folder> of a layer of the list.
function(zt_add_layer folder)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  if(NOT folder IN_LIST zt_layers)
    message(FATAL_ERROR "${folder} is no layer of zt_layers (cmake/layers.cmake)")
  endif()
  set(target zt_${folder})
  zt_include_root(${target} ${folder})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${zt_include_root_dir})
  list(TRANSFORM zt_layer_${folder}_links PREPEND zt_ OUTPUT_VARIABLE links)
  target_link_libraries(${target} PUBLIC ${links} PRIVATE zt_warnings)
  # A toolchain that builds for size may name the layers of the hot loop to build for speed.
  if(target IN_LIST ZT_FAST_LAYERS)
    target_compile_options(${target} PRIVATE ${ZT_FAST_OPTIONS})
  endif()
endfunction()

# zt_add_unit_tests(<name> SOURCES <files...> LINK <libraries...> [DEFINITIONS <defs...>]): a
# folder's own unit tests, one program linking its layer (and the few others LINK names, which a
# test holds the layer to) and the tests' support, where the system builds the suite of tests/.
# Each test of it is a CTest case.
function(zt_add_unit_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;DEFINITIONS" ${ARGN})
  if(NOT ZT_BUILD_TESTS OR NOT "tests" IN_LIST zt_system_parts)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} zt_test_support GTest::gtest_main zt_warnings)
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
