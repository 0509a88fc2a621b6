# Runs the same lists through a cross-built ztprog (under EMULATOR) and the native ztprog, each in
# a scratch directory of its own, and fails unless both leave the same image bytes, exit with the
# same status, and print the same text but for the CR LF line ends of a Windows build. A build
# for another Linux (LINE_END=LF) prints the very same bytes.
#
#   cmake -DEMULATOR=wine -DPROGRAM=ztprog.exe -DNATIVE=ztprog -DEXAMPLES=examples -DWORK=dir
#         -P matches_native_build.cmake
#   cmake -DEMULATOR=qemu-aarch64 -DLINE_END=LF -DPROGRAM=... -P matches_native_build.cmake
foreach(variable PROGRAM NATIVE EXAMPLES WORK)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()
if(NOT DEFINED LINE_END)
  set(LINE_END CRLF)
endif()
if(NOT LINE_END MATCHES "^(CRLF|LF)$")
  message(FATAL_ERROR "LINE_END is CRLF or LF, not ${LINE_END}")
endif()
if(NOT EXISTS "${NATIVE}")
  message(FATAL_ERROR "no native ztprog at ${NATIVE}: build the default preset first")
endif()

# Runs the command that follows `answer` in `dir`, with `answer` on standard input and the
# output streams in <dir>.out and <dir>.err; sets <prefix>_status.
function(run_in dir prefix answer)
  file(WRITE "${dir}.in" "${answer}")
  execute_process(COMMAND ${ARGN}
    WORKING_DIRECTORY "${dir}"
    INPUT_FILE "${dir}.in" OUTPUT_FILE "${dir}.out" ERROR_FILE "${dir}.err"
    RESULT_VARIABLE status
    TIMEOUT 60)
  set(${prefix}_status "${status}" PARENT_SCOPE)
endfunction()

# The bytes of a file as hex pairs, each followed by a space. Only HEX reading keeps every byte
# (a CR is lost otherwise), and the spaces keep a search for a byte from matching across two.
function(read_bytes file variable)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "(..)" "\\1 " hex "${hex}")
  set(${variable} "${hex}" PARENT_SCOPE)
endfunction()

# Fails the case unless `windows_file` holds the bytes of `native_file`, every LF as CR LF (as
# LF with LINE_END=LF).
function(expect_same_text case native_file windows_file)
  read_bytes("${native_file}" native)
  read_bytes("${windows_file}" windows)
  if(LINE_END STREQUAL "CRLF")
    string(REPLACE "0a " "0d 0a " native "${native}")
  endif()
  if(NOT windows STREQUAL native)
    message(SEND_ERROR "${case}: ${windows_file} is not ${native_file} with ${LINE_END} line ends")
  endif()
endfunction()

# Feeds the list in `list_file` to both builds as `model`.prg, answering `answer`.
function(compare case model list_file answer)
  set(native_dir "${WORK}/${case}/native")
  set(windows_dir "${WORK}/${case}/windows")
  file(REMOVE_RECURSE "${WORK}/${case}")
  file(MAKE_DIRECTORY "${native_dir}" "${windows_dir}")
  file(COPY_FILE "${list_file}" "${native_dir}/${model}.prg")
  file(COPY_FILE "${list_file}" "${windows_dir}/${model}.prg")

  run_in("${native_dir}" native "${answer}" "${NATIVE}")
  run_in("${windows_dir}" windows "${answer}" ${EMULATOR} "${PROGRAM}")

  if(NOT windows_status STREQUAL native_status)
    message(SEND_ERROR "${case}: exit status ${windows_status}, natively ${native_status}")
  endif()
  expect_same_text("${case}" "${native_dir}.out" "${windows_dir}.out")
  expect_same_text("${case}" "${native_dir}.err" "${windows_dir}.err")
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
    "${native_dir}/${model}.bin" "${windows_dir}/${model}.bin" RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(SEND_ERROR "${case}: ${model}.bin differs from the native build's")
  endif()
endfunction()

compare(example-zt310 ZT310 "${EXAMPLES}/ZT310.prg" "1\n")
compare(example-zt870 ZT870 "${EXAMPLES}/ZT870.prg" "2\r\n")

# Slots past 256, channels without a slot, wrapping numbers, a CR inside a number, and a last
# line that ends at a byte 26.
string(ASCII 26 ctrl_z)
file(WRITE "${WORK}/edges.prg"
  "1 216000 0\r\n300 433125 145000 a remark\n0 216125 125\n2048 216125 1\r25\n"
  "-3 216000 0\n7 -216000 -125\n65537 33000000 99999999\n4 216000 0${ctrl_z}5 216000 0\n")
compare(edges ZT310 "${WORK}/edges.prg" "3\n1")

# ztimage: the same answers from both builds on the images and the list above: its output byte
# for byte (written as it stands on every system, so that a listed image is a list file), its
# diagnostics with CR LF line ends.
if(ZTIMAGE AND NATIVE_ZTIMAGE)
  if(NOT EXISTS "${NATIVE_ZTIMAGE}")
    message(FATAL_ERROR "no native ztimage at ${NATIVE_ZTIMAGE}: build the default preset first")
  endif()
  function(compare_ztimage case)
    set(dir "${WORK}/ztimage-${case}")
    file(MAKE_DIRECTORY "${dir}")
    run_in("${dir}" native "" "${NATIVE_ZTIMAGE}" ${ARGN})
    file(RENAME "${dir}.out" "${dir}.native.out")
    file(RENAME "${dir}.err" "${dir}.native.err")
    run_in("${dir}" windows "" ${EMULATOR} "${ZTIMAGE}" ${ARGN})
    if(NOT windows_status STREQUAL native_status)
      message(SEND_ERROR "ztimage ${case}: exit status ${windows_status}, natively ${native_status}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${dir}.native.out" "${dir}.out"
      RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      message(SEND_ERROR "ztimage ${case}: its output differs from the native build's")
    endif()
    expect_same_text("ztimage ${case}" "${dir}.native.err" "${dir}.err")
  endfunction()
  compare_ztimage(show show --raw "${WORK}/edges/windows/ZT310.bin")
  compare_ztimage(list list "${WORK}/edges/windows/ZT310.bin")
  compare_ztimage(check check "${WORK}/edges.prg")
  compare_ztimage(diff diff "${WORK}/example-zt310/windows/ZT310.bin" "${WORK}/edges/windows/ZT310.bin")
  compare_ztimage(sum sum "${WORK}/edges/windows/ZT310.bin")
endif()
