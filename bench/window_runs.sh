#!/usr/bin/env bash
# Runs the real-window benchmarks (window_picture_bench.cpp) on an X server of their own, with
# software OpenGL as on a machine without a graphics driver, and prints the machine's load with
# each run. The X server, the app and bare libmpv's own process share the cores given. The
# memory row (BM_WindowAfterPlayback) runs in a process of its own, from its own start.
#   bench/window_runs.sh [build dir] [filter] [display number] [cores, e.g. 0,1]
set -euo pipefail
build=${1:-build}
filter=${2:-BM_Window}
display=${3:-99}
cores=${4:-}
Xvfb ":$display" -screen 0 3840x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 1 300); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
pin=()
if [ -n "$cores" ]; then
  pin=(taskset -c "$cores")
  taskset -cp "$cores" "$xvfb" >/dev/null
fi

run() {
  echo "== $1: load average at start: $(cut -d' ' -f1-3 /proc/loadavg)${cores:+, pinned to cores $cores}"
  DISPLAY=":$display" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 \
    "${pin[@]}" "$build/bench/orvane_bench" --benchmark_filter="$1" \
    --benchmark_format=console 2>&1 | grep -vE '^(QStandardPaths|libva|Cannot load libcuda|Failed to open VDPAU|ALSA lib|orvane\.(panel|backend)|\[)' || true
  echo "== $1: load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
}

# All rows: the picture rows in one process, the memory row in one of its own.
case "$filter" in
  BM_Window)
    run 'BM_Window(Zap|Film)'
    run 'BM_WindowAfterPlayback'
    ;;
  *) run "$filter" ;;
esac
