#!/bin/sh
# Runs a Windows test program under Wine in a private prefix, without a display: Wine's null graphics driver
# still creates windows. The prefix is made once (a few seconds) and reused.
# Usage: run_under_wine.sh <prefix folder> <program.exe> [arguments...]
set -eu
prefix=$1
shift
wine=${TOVAKA_WINE:-wine}
wineserver=${TOVAKA_WINESERVER:-wineserver}
wineboot=${TOVAKA_WINEBOOT:-wineboot}

export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# No prompts to install the .NET and HTML engines into the new prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$prefix/tovaka-ready" ]; then
  rm -rf "$prefix"
  mkdir -p "$prefix"
  if ! "$wineboot" -i >"$prefix/wineboot.log" 2>&1; then
    echo "wine cannot create a prefix here:"; cat "$prefix/wineboot.log"; exit 77
  fi
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >>"$prefix/wineboot.log" 2>&1
  "$wineserver" -w
  touch "$prefix/tovaka-ready"
fi

status=0
"$wine" "$@" 2>"$prefix/last-stderr.log" || status=$?
# Our own prefix's server only; it would otherwise linger a few seconds after the program.
"$wineserver" -k 2>/dev/null || true
if [ "$status" -ne 0 ]; then cat "$prefix/last-stderr.log"; fi
exit "$status"
