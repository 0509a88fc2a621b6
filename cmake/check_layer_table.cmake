# Holds ARCHITECTURE.md's table of the layers to the list of cmake/layers.cmake: a row for each
# layer, in the list's order, numbered from 1, with its folder, its library and the libraries it
# links, and no other row.
#
#   cmake -DARCHITECTURE=ARCHITECTURE.md -P cmake/check_layer_table.cmake
if(NOT ARCHITECTURE)
  message(FATAL_ERROR "ARCHITECTURE is not set")
endif()
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

# The rows of the table: "| N | `folder/`, `zt_folder` | `zt_link`, ... | what it owns |".
file(STRINGS "${ARCHITECTURE}" rows REGEX "^\\| [0-9]+ \\| `")
set(expected)
set(number 0)
foreach(layer IN LISTS zt_layers)
  math(EXPR number "${number} + 1")
  list(TRANSFORM zt_layer_${layer}_links PREPEND "`zt_" OUTPUT_VARIABLE links)
  list(TRANSFORM links APPEND "`")
  list(JOIN links ", " links)
  if(links STREQUAL "")
    set(links "nothing")
  endif()
  list(APPEND expected "| ${number} | `${layer}/`, `zt_${layer}` | ${links} |")
endforeach()

set(found)
foreach(row IN LISTS rows)
  # (A row with a semicolon in it comes as more than one item; only the first is the row's head.)
  string(REGEX MATCH "^\\| [0-9]+ \\| [^|]* \\| [^|]* \\|" head "${row}")
  if(head)
    list(APPEND found "${head}")
  endif()
endforeach()

if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n" expected "${expected}")
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "${ARCHITECTURE}'s table of the layers is not the list of "
                      "cmake/layers.cmake. The list gives:\n${expected}\nThe table has:\n${found}")
endif()
