#!/usr/bin/env bash
# Starts the cross-built Windows program with the stand-in engine under Wine on a virtual
# display: it must show its window after the first frame, report what the engine was given,
# close and exit 0. Usage: runner_wine_smoke.sh <cross build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
work="$build/smoke"
rm -rf "$work/report.txt"
mkdir -p "$work"
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko download prompts while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
export ORVANE_STANDIN_REPORT="Z:$work/report.txt"

fail() { echo "runner smoke: FAILED: $*" >&2; exit 1; }

run_on_display() {
  xvfb-run -a -s "-screen 0 1920x1200x24" bash -c '
    set -e
    "$0" wineboot -i >/dev/null 2>&1 || { echo "runner smoke: the Wine prefix did not start" >&2; exit 90; }
    cd "$1"
    set +e
    "$0" ./Orvane.exe x y "a b"
    code=$?
    "${0%64}server64" -k 2>/dev/null || wineserver -k 2>/dev/null || true
    exit $code' "$wine" "$build"
}

set +e
run_on_display
code=$?
set -e
[ "$code" -eq 90 ] && fail "Wine prefix could not be started"
[ "$code" -eq 0 ] || fail "exit code $code"
[ -f "$work/report.txt" ] || fail "no report from the engine"
report=$(tr -d '\r' < "$work/report.txt")
echo "$report" | sed 's/^/  /'

expect() { grep -qxF -- "$1" <<<"$report" || fail "report lacks: $1"; }
expect "argument_count=3"
expect "argument_array=set"
[ "$(grep '^argument=' <<<"$report" | tr '\n' '|')" = "argument=x|argument=y|argument=a b|" ] ||
  fail "arguments out of order"
expect "visible=1"
expect "plugins=FirebaseCorePlugin,SecureStoragePlugin,MediaLibrariesPlugin,VideoOutputPlugin,ScreenBrightnessPlugin,UrlLauncherPlugin,VolumeControllerPlugin,"
grep -q '^app_library=[A-Za-z]:.*\\data\\app\.so$' <<<"$report" || fail "app library not under the program folder"
dpi=$(sed -n 's/^dpi=//p' <<<"$report")
scale() { echo $(( $1 * dpi / 96 )); }
expect "window=$(scale 80),$(scale 60),$(scale 1440),$(scale 900)"
[ "$(tail -n 1 <<<"$report")" = "engine shut down" ] || fail "engine not shut down at the end"
echo "runner smoke: passed (dpi $dpi)"
