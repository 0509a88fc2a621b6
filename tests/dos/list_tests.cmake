# Writes a CTest file with one test for each GoogleTest case of EXECUTABLE (restricted by FILTER),
# run with ZT_DOS_PROGRAMS=PROGRAMS.
#
#   cmake -DEXECUTABLE=tests/ztprog_dos_tests -DOUTPUT=list.cmake -DPROGRAMS=build/dos
#         [-DFILTER=pattern] -P list_tests.cmake
foreach(variable EXECUTABLE OUTPUT PROGRAMS)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()
if(NOT EXISTS "${EXECUTABLE}")
  message(FATAL_ERROR "no ${EXECUTABLE}: build the default preset first")
endif()
set(filter)
if(FILTER)
  set(filter "--gtest_filter=${FILTER}")
endif()
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests ${filter}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${status})")
endif()

get_filename_component(program "${EXECUTABLE}" NAME)
set(text "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)")
    set(name "${suite}.${CMAKE_MATCH_1}")
    string(APPEND text "add_test([=[dos.${name}]=] [=[${EXECUTABLE}]=] [=[--gtest_filter=${name}]=])\n"
      "set_tests_properties([=[dos.${name}]=] PROPERTIES ENVIRONMENT [=[ZT_DOS_PROGRAMS=${PROGRAMS}]=])\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${text}")
