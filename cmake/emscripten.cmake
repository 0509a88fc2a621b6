# Builds the browser page with Debian's emscripten (package emscripten): its own toolchain file,
# and the system named for platform/.
set(ZT_SYSTEM browser)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
