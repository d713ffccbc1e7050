#!/usr/bin/env bash
# Parses one generated M3U playlist with the app's parser and with two npm playlist parsers,
# side by side, and reports each one's time and peak memory.
#
#   bench/compare_m3u.sh [entries]        (default 150000)
#
# Needs a build with -DORVANE_BENCH=ON (BUILD_DIR, default ./build), node and npm, and
# /usr/bin/time. The npm packages go to bench/.scratch (git-ignored), as does the playlist.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/../build}
entries=${1:-150000}
runs=${RUNS:-5}
scratch=$here/.scratch
file=$scratch/playlist_$entries.m3u
bench=$build/bench/orvane_bench

mkdir -p "$scratch"
[[ -x $bench ]] || { echo "build first with -DORVANE_BENCH=ON ($bench)" >&2; exit 1; }
[[ -f $file ]] || "$build/bench/orvane_gen" m3u "$entries" "$file" >/dev/null

if [[ ! -d $scratch/node_modules/@iptv/playlist || ! -d $scratch/node_modules/iptv-playlist-parser ]]; then
  [[ -f $scratch/package.json ]] || printf '{ "name": "m3u-compare-scratch", "private": true }\n' >"$scratch/package.json"
  (cd "$scratch" && npm install --no-audit --no-fund --silent @iptv/playlist iptv-playlist-parser)
fi
# Run from the scratch folder so that the packages resolve.
cp "$here/compare_m3u.mjs" "$scratch/compare_m3u.mjs"

# Peak resident memory in MB of a command, from /usr/bin/time.
peak_mb() {
  local log
  log=$(mktemp)
  /usr/bin/time -v "$@" >/dev/null 2>"$log"
  awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$log"
  rm -f "$log"
}

# Median milliseconds of one app benchmark over the repetitions.
app_ms() {
  ORVANE_M3U_FILE=$file "$bench" --benchmark_filter="^$1\$" --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null |
    node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>{const b=JSON.parse(s).benchmarks.find(x=>x.aggregate_name==="median");console.log(b.real_time.toFixed(1))})'
}

node_ms() {
  (cd "$scratch" && node compare_m3u.mjs "$1" "$file" "$runs") |
    node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).medianMs.toFixed(1)))'
}

size_mb=$(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", b / 1048576 }')
echo "playlist: $entries entries, $size_mb MB ($file); median of $runs runs"

app=$(app_ms BM_M3uParseFile)
iptv=$(node_ms @iptv/playlist)
parser=$(node_ms iptv-playlist-parser)

# Baselines: the same processes with an empty input.
app_base=$(peak_mb env ORVANE_M3U_FILE=/dev/null "$bench" --benchmark_filter='^BM_M3uReadFile$' --benchmark_min_time=0.001)
app_peak=$(peak_mb env ORVANE_M3U_FILE="$file" "$bench" --benchmark_filter='^BM_M3uParseFile$' --benchmark_min_time=0.001)
node_base=$(cd "$scratch" && peak_mb node compare_m3u.mjs none /dev/null 1)
iptv_peak=$(cd "$scratch" && peak_mb node compare_m3u.mjs @iptv/playlist "$file" 1)
parser_peak=$(cd "$scratch" && peak_mb node compare_m3u.mjs iptv-playlist-parser "$file" 1)

awk -v size="$size_mb" -v app="$app" -v iptv="$iptv" -v parser="$parser" \
    -v ab="$app_base" -v ap="$app_peak" -v nb="$node_base" -v ip="$iptv_peak" -v pp="$parser_peak" '
  function row(name, ms, peak, base) {
    printf "%-22s %9.1f %8.1fx %10.1f %10.1f %8.2fx\n", name, ms, ms / app, peak, peak - base, (peak - base) / size
  }
  BEGIN {
    printf "%-22s %9s %9s %10s %10s %9s\n", "parser", "ms", "vs app", "peak MB", "net MB", "net/file"
    row("orvane M3uParser", app, ap, ab)
    row("@iptv/playlist", iptv, ip, nb)
    row("iptv-playlist-parser", parser, pp, nb)
    printf "\n(net MB: peak over the same process run on an empty input; it holds the file, the\n"
    printf " parsed catalogue and whatever parsing needs meanwhile)\n"
  }'
