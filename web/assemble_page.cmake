# Puts the browser page together: page/ztprog.html with the WebAssembly module's loader (CORE,
# the WebAssembly inside it), the worker's script, the page's script and the example list that
# the page offers a first visitor (EXAMPLE) put in at their marks.
#
#   cmake -DSOURCE=web/page -DCORE=build/web/web/ztcore.js -DEXAMPLE=examples/ZT310.prg \
#         -DOUTPUT=ztprog.html -P assemble_page.cmake
#
# The module and the worker run in a worker made from the text of a script element that the
# page does not run itself (type text/plain); nothing is ever loaded from elsewhere.
foreach(variable SOURCE CORE EXAMPLE OUTPUT)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

file(READ "${SOURCE}/ztprog.html" page)
file(READ "${CORE}" core)
file(READ "${SOURCE}/worker.js" worker)
# The page's script: its parts, one function run once, so that they share the page's one state.
set(script "'use strict';\n(() => {\n")
foreach(part protocol lines table keys edits downloads drafts maps files)
  file(READ "${SOURCE}/${part}.js" text)
  string(APPEND script "${text}\n")
endforeach()
string(APPEND script "})();\n")
file(READ "${EXAMPLE}" example)

# A script element ends at the first "</script" in it, whatever the script means by it, and a
# "<!--" in it changes how the rest is read.
foreach(part core worker script example)
  string(TOLOWER "${${part}}" lower)
  foreach(text "</script" "<!--")
    string(FIND "${lower}" "${text}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the ${part} script holds \"${text}\", which a script element cannot hold")
    endif()
  endforeach()
endforeach()

foreach(mark ZT_CORE ZT_WORKER ZT_SCRIPT ZT_EXAMPLE)
  string(FIND "${page}" "/*@${mark}@*/" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "page/ztprog.html has no mark /*@${mark}@*/")
  endif()
endforeach()
string(REPLACE "/*@ZT_CORE@*/" "${core}" page "${page}")
string(REPLACE "/*@ZT_WORKER@*/" "${worker}" page "${page}")
string(REPLACE "/*@ZT_SCRIPT@*/" "${script}" page "${page}")
string(REPLACE "/*@ZT_EXAMPLE@*/" "${example}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
