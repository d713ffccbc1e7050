#!/usr/bin/env bash
# Starts the cross-built Windows program with the stand-in engine under Wine on a virtual
# display: it must show its window after the first frame, report what the engine was given,
# close and exit 0. Usage: runner_wine_smoke.sh <cross build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
work="$build/smoke"
rm -f "$work"/*.txt "$work"/*.code
mkdir -p "$work"
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko download prompts while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
fail() { echo "runner smoke: FAILED: $*" >&2; exit 1; }

# Two starts on one display and prefix: three arguments at 96 DPI, none at 120 DPI. Each start
# writes its exit code beside its report.
set +e
xvfb-run -a -s "-screen 0 1920x1200x24" bash -c '
  wine=$0 build=$1 work=$2
  "$wine" wineboot -i >/dev/null 2>&1 || { echo "runner smoke: the Wine prefix did not start" >&2; exit 90; }
  cd "$build"
  start() {
    local name=$1 dpi=$2; shift 2
    "$wine" reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f \
      >/dev/null 2>&1
    ORVANE_STANDIN_REPORT="Z:$work/$name.txt" "$wine" ./Orvane.exe "$@"
    echo $? > "$work/$name.code"
  }
  start plain 96 x y "a b"
  start scaled 120
  "${wine%64}server64" -k 2>/dev/null || wineserver -k 2>/dev/null || true' "$wine" "$build" "$work"
code=$?
set -e
[ "$code" -eq 90 ] && fail "Wine prefix could not be started"

check() {
  local name=$1
  [ -f "$work/$name.code" ] || fail "$name: did not run"
  [ "$(cat "$work/$name.code")" = 0 ] || fail "$name: exit code $(cat "$work/$name.code")"
  [ -f "$work/$name.txt" ] || fail "$name: no report from the engine"
  report=$(tr -d '\r' < "$work/$name.txt")
  echo "$name:"
  echo "$report" | sed 's/^/  /'
  expect "visible=1"
  expect "plugins=FirebaseCorePlugin,SecureStoragePlugin,MediaLibrariesPlugin,VideoOutputPlugin,ScreenBrightnessPlugin,UrlLauncherPlugin,VolumeControllerPlugin,"
  grep -q '^app_library=[A-Za-z]:.*\\data\\app\.so$' <<<"$report" ||
    fail "$name: app library not under the program folder"
  dpi=$(sed -n 's/^dpi=//p' <<<"$report")
  expect "window=$(scale 80),$(scale 60),$(scale 1440),$(scale 900)"
  [ "$(tail -n 1 <<<"$report")" = "engine shut down" ] || fail "$name: engine not shut down at the end"
}
expect() { grep -qxF -- "$1" <<<"$report" || fail "report lacks: $1"; }
scale() { echo $(( $1 * dpi / 96 )); }

check plain
expect "argument_count=3"
expect "argument_array=set"
[ "$(grep '^argument=' <<<"$report" | tr '\n' '|')" = "argument=x|argument=y|argument=a b|" ] ||
  fail "arguments out of order"
plain_dpi=$dpi
check scaled
expect "argument_count=0"
expect "argument_array=none"
echo "runner smoke: passed (dpi $plain_dpi and $dpi)"
