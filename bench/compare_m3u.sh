#!/usr/bin/env bash
# Parses one generated M3U playlist with the app's parser and with two npm playlist parsers,
# side by side, and reports each one's time and peak memory.
#
#   bench/compare_m3u.sh [entries] [orvane_gen options]   (default 150000; RUNS=5 warm runs each)
#   e.g. bench/compare_m3u.sh 150000 --crlf --reversed-attributes
#
# Needs a build with -DORVANE_BENCH=ON (BUILD_DIR, default ./build), node and npm, and
# /usr/bin/time. The npm packages go to bench/.scratch (git-ignored), as does the playlist.
#
# warm: repeated parses in one process after a first one (min and median; the npm runs include
# their first, JIT-compiling one); cold: the one parse of a fresh process, a viewer's first load,
# whose cost grows with the memory touched for the first time.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${BUILD_DIR:-$here/../build}" && pwd)
entries=${1:-150000}
shift $(( $# > 0 ? 1 : 0 ))
gen_opts=("$@")
runs=${RUNS:-5}
scratch=$here/.scratch
suffix=$(printf '%s' "${gen_opts[*]:-}" | tr -c 'a-z0-9' '_')
file=$scratch/playlist_$entries$suffix.m3u
bench=$build/bench/orvane_bench

mkdir -p "$scratch"
[[ -x $bench ]] || { echo "build first with -DORVANE_BENCH=ON ($bench)" >&2; exit 1; }
[[ -f $file ]] || "$build/bench/orvane_gen" m3u "$entries" "$file" "${gen_opts[@]}" >/dev/null

if [[ ! -d $scratch/node_modules/@iptv/playlist || ! -d $scratch/node_modules/iptv-playlist-parser ]]; then
  [[ -f $scratch/package.json ]] || printf '{ "name": "m3u-compare-scratch", "private": true }\n' >"$scratch/package.json"
  (cd "$scratch" && npm install --no-audit --no-fund --silent @iptv/playlist iptv-playlist-parser)
fi
cp "$here/compare_m3u.mjs" "$scratch/compare_m3u.mjs"

# Reads benchmark or harness JSON on stdin; prints "<min ms> <median ms>".
summarise() {
  node -e '
    let s = ""; process.stdin.on("data", d => s += d).on("end", () => {
      const j = JSON.parse(s);
      let t = j.benchmarks ? j.benchmarks.filter(b => b.run_type === "iteration").map(b => b.real_time)
                           : j.times;
      t.sort((a, b) => a - b);
      console.log(t[0].toFixed(1), t[Math.floor(t.length / 2)].toFixed(1));
    });'
}

# Runs a command under /usr/bin/time; prints "<min ms> <median ms> <peak MB>".
measured() {
  local log out
  log=$(mktemp)
  out=$(cd "$scratch" && /usr/bin/time -v "$@" 2>"$log" | summarise)
  echo "$out $(awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$log")"
  rm -f "$log"
}

size_mb=$(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", b / 1048576 }')
echo "playlist: $entries entries, $size_mb MB ($file${gen_opts[*]:+; ${gen_opts[*]}})"

# Each measured command runs in the scratch folder, where the npm packages resolve.
# The app's whole path from the file (read, UTF-8 check, worker, freeing); the baseline process
# loads a one-entry playlist.
tiny=$scratch/one_entry.m3u
printf '#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1/one.ts\n' >"$tiny"
app=(env ORVANE_M3U_FILE="$file" "$bench" --benchmark_format=json)
warm=(--benchmark_filter='^BM_M3uFromFile/' --benchmark_min_time=0.001)
cold=(--benchmark_filter='^BM_M3uFromFileCold/')
app_empty=(env ORVANE_M3U_FILE="$tiny" "${app[@]:2}")
node=(node compare_m3u.mjs)

read -r app_min app_med _ < <(measured "${app[@]}" "${warm[@]}" --benchmark_repetitions="$runs")
read -r iptv_min iptv_med _ < <(measured "${node[@]}" @iptv/playlist "$file" "$runs")
read -r par_min par_med _ < <(measured "${node[@]}" iptv-playlist-parser "$file" "$runs")
read -r app_cold _ app_peak < <(measured "${app[@]}" "${cold[@]}")
read -r iptv_cold _ iptv_peak < <(measured "${node[@]}" @iptv/playlist "$file" 1)
read -r par_cold _ par_peak < <(measured "${node[@]}" iptv-playlist-parser "$file" 1)
# Baselines: the same processes with an empty input.
read -r _ _ app_base < <(measured "${app_empty[@]}" "${cold[@]}")
read -r _ _ node_base < <(measured "${node[@]}" none /dev/null 1)

awk -v size="$size_mb" -v am="$app_med" -v ac="$app_cold" '
  function row(name, min, med, cold, peak, base) {
    printf "%-21s %8.1f %8.1f %6.1fx %8.1f %6.1fx %8.1f %8.1f %6.2fx\n", name, min, med, med / am,
      cold, cold / ac, peak, peak - base, (peak - base) / size
  }
  BEGIN {
    printf "%-21s %8s %8s %7s %8s %7s %8s %8s %7s\n", "parser", "warm min", "median", "ratio",
      "cold ms", "ratio", "peak MB", "net MB", "/file"
    row("orvane M3uParser", '"$app_min"', '"$app_med"', '"$app_cold"', '"$app_peak"', '"$app_base"')
    row("@iptv/playlist", '"$iptv_min"', '"$iptv_med"', '"$iptv_cold"', '"$iptv_peak"', '"$node_base"')
    row("iptv-playlist-parser", '"$par_min"', '"$par_med"', '"$par_cold"', '"$par_peak"', '"$node_base"')
    printf "\nnet MB: peak over the same process run on an empty input (file, catalogue and\n"
    printf "everything parsing needs meanwhile); /file: that over the file size.\n"
  }'
