# Writes a text for the Windows zip, with CR LF line ends so that Notepad shows its lines: the
# file with its @PROJECT_VERSION@ filled in, or with GROFF given, the manual page rendered as
# plain text.
#
#   cmake -DPROJECT_VERSION=1.0.0 -DINPUT=README-windows.txt -DOUTPUT=README.txt -P windows_text.cmake
#   cmake -DGROFF=/usr/bin/groff -DINPUT=ztprog.1 -DOUTPUT=ztprog.txt -P windows_text.cmake
foreach(variable INPUT OUTPUT)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

if(DEFINED GROFF)
  if(NOT GROFF)
    message(FATAL_ERROR "the manual pages for the zip are rendered with groff (Debian package groff-base), which was not found")
  endif()
  # 78 columns of plain ASCII: no overstrike for bold or underline, no escape sequences.
  execute_process(COMMAND "${GROFF}" -man -Tascii -rLL=78n -rLT=78n -P-c -P-b -P-u -P-o
    INPUT_FILE "${INPUT}" OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not render ${INPUT} (${status}): ${errors}")
  endif()
else()
  file(READ "${INPUT}" text)
  if(DEFINED PROJECT_VERSION) # given with -D: fills in @PROJECT_VERSION@
    string(CONFIGURE "${text}" text @ONLY)
  endif()
endif()

string(REPLACE "\r" "" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
