#!/usr/bin/env bash
# Wine as this project runs the Windows programs: the toolchain's emulator
# (cmake/mingw-w64-x86_64.cmake), CI's Windows suite (.ci/run) and the zip's checks (.ci/packages).
#
#   cmake/wine.sh start                  makes the prefix $WINEPREFIX ready: its server started
#                                        and kept, Wine booted in it, no debugger on a crash
#   cmake/wine.sh stop                   ends the prefix's server and waits for it
#   cmake/wine.sh PROGRAM [ARGUMENT...]  runs PROGRAM under Wine, its status the program's
set -euo pipefail

# Wine without its preloader (as Debian ships it) now and then fails to start, "failed to map
# the shared user data", when address space randomisation puts something where Wine wants its
# fixed mappings. Everything runs under `setarch -R` wherever the system lets a process turn that
# off.
under=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  under=(setarch "$(uname -m)" -R)
fi

case "${1:-}" in
  start)
    [ -n "${WINEPREFIX:-}" ] || { echo "$0 start: WINEPREFIX names no prefix" >&2; exit 2; }
    export WINEDEBUG=${WINEDEBUG:--all}
    mkdir -p "$WINEPREFIX"
    # Wine's background processes must not hold the caller's output pipes (CTest waits for them
    # to close): the server is started first and persistent, and every step here runs with its
    # standard streams redirected.
    "${under[@]}" wineserver -p </dev/null >/dev/null 2>&1
    WINEDLLOVERRIDES="mscoree,mshtml=" "${under[@]}" wineboot --init </dev/null >/dev/null 2>&1
    # A crashing program must not exit 0 through Wine's crash handler: no debugger is started.
    "${under[@]}" wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
      /v Debugger /t REG_SZ /d disabled /f </dev/null >/dev/null 2>&1
    ;;
  stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    ;;
  '' | -*)
    echo "usage: $0 start | stop | PROGRAM [ARGUMENT...]" >&2
    exit 2
    ;;
  *)
    command -v wine >/dev/null || { echo "$0: no wine: install wine and wine64" >&2; exit 127; }
    exec "${under[@]}" wine "$@"
    ;;
esac
