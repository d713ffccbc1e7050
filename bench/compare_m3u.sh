#!/usr/bin/env bash
# Parses one generated M3U playlist with the app's parser and with peer parsers, side by side, in
# alternating rounds, and reports each one's time and peak memory.
#
#   M3U_PEER_DIR=<folder> bench/compare_m3u.sh [entries] [orvane_gen options]
#   e.g. M3U_PEER_DIR=/tmp/m3u-peers bench/compare_m3u.sh 150000 --crlf --reversed-attributes
#
# Peers: M3U_PEER_DIR names a folder outside the checkout where the peer packages are installed
# (`npm install --prefix <folder> <package>...`); M3U_PEERS lists the package names to run
# (default "iptv-playlist-parser @iptv/playlist"); M3U_PEER_CMD is the command run in that folder
# as `<cmd> <package> <file> <runs>`, printing {"times": [ms...]} (default: node with
# bench/compare_m3u.mjs, copied into the folder so that the packages resolve). Without
# M3U_PEER_DIR only the app is measured. This script installs nothing. M3U_FILE names a playlist
# to use instead of a generated one (e.g. the stand-in panel's export).
#
# Needs a build with -DORVANE_BENCH=ON (BUILD_DIR, default ./build), node and /usr/bin/time. The
# playlist goes to bench/.scratch (git-ignored). ROUNDS (default 5) alternating rounds; each round
# runs every parser warm (RUNS=5 parses in one process after a first one) and cold (the one parse
# of a fresh process, a viewer's first load). Figures are medians over the rounds; the machine's
# load average is printed before and after, since other work on a shared machine skews times.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${BUILD_DIR:-$here/../build}" && pwd)
entries=${1:-150000}
shift $(( $# > 0 ? 1 : 0 ))
gen_opts=("$@")
runs=${RUNS:-5}
rounds=${ROUNDS:-5}
scratch=$here/.scratch
suffix=$(printf '%s' "${gen_opts[*]:-}" | tr -c 'a-z0-9' '_')
file=${M3U_FILE:-$scratch/playlist_$entries$suffix.m3u}
bench=$build/bench/orvane_bench
read -r -a peers <<<"${M3U_PEERS:-iptv-playlist-parser @iptv/playlist}"
peer_dir=${M3U_PEER_DIR:-}

mkdir -p "$scratch"
[[ -x $bench ]] || { echo "build first with -DORVANE_BENCH=ON ($bench)" >&2; exit 1; }
[[ -f $file ]] || "$build/bench/orvane_gen" m3u "$entries" "$file" "${gen_opts[@]}" >/dev/null
if [[ -n $peer_dir ]]; then
  peer_dir=$(cd "$peer_dir" && pwd)
  if [[ -z ${M3U_PEER_CMD:-} ]]; then
    cp "$here/compare_m3u.mjs" "$peer_dir/compare_m3u.mjs"
    M3U_PEER_CMD="node compare_m3u.mjs"
  fi
  read -r -a peer_cmd <<<"$M3U_PEER_CMD"
else
  peers=()
  echo "M3U_PEER_DIR not set: measuring the app only" >&2
fi

# Reads benchmark or harness JSON on stdin; prints the median time in ms.
median_ms() {
  node -e '
    let s = ""; process.stdin.on("data", d => s += d).on("end", () => {
      const j = JSON.parse(s);
      const t = j.benchmarks ? j.benchmarks.filter(b => b.run_type === "iteration").map(b => b.real_time)
                             : j.times;
      t.sort((a, b) => a - b);
      console.log(t[Math.floor(t.length / 2)].toFixed(1));
    });'
}

# Runs a command in folder $1 under /usr/bin/time; prints "<median ms> <peak MB>".
measured() {
  local dir=$1 log out
  shift
  log=$(mktemp)
  out=$(cd "$dir" && /usr/bin/time -v "$@" 2>"$log" | median_ms)
  echo "$out $(awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$log")"
  rm -f "$log"
}

size_mb=$(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", b / 1048576 }')
if [[ -n ${M3U_FILE:-} ]]; then
  echo "playlist: $size_mb MB ($file)"
else
  echo "playlist: $entries entries, $size_mb MB ($file${gen_opts[*]:+; ${gen_opts[*]}})"
fi
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# The app's whole path from the file (read, UTF-8 check, worker, freeing); its baseline process
# loads a one-entry playlist, a peer's reads an empty file without parsing it.
tiny=$scratch/one_entry.m3u
printf '#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1/one.ts\n' >"$tiny"
app=("$bench" --benchmark_format=json)
warm=(--benchmark_filter='^BM_M3uFromFile/' --benchmark_min_time=0.001 --benchmark_repetitions="$runs")
cold=(--benchmark_filter='^BM_M3uFromFileCold/')

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for ((r = 0; r < rounds; r++)); do
  echo "app warm $(ORVANE_M3U_FILE=$file measured "$scratch" "${app[@]}" "${warm[@]}")" >>"$results"
  echo "app cold $(ORVANE_M3U_FILE=$file measured "$scratch" "${app[@]}" "${cold[@]}")" >>"$results"
  for p in "${peers[@]}"; do
    echo "$p warm $(measured "$peer_dir" "${peer_cmd[@]}" "$p" "$file" "$((runs + 1))")" >>"$results"
    echo "$p cold $(measured "$peer_dir" "${peer_cmd[@]}" "$p" "$file" 1)" >>"$results"
  done
done
echo "app base $(ORVANE_M3U_FILE=$tiny measured "$scratch" "${app[@]}" "${cold[@]}")" >>"$results"
if [[ ${#peers[@]} -gt 0 ]]; then
  echo "peer base $(measured "$peer_dir" "${peer_cmd[@]}" none /dev/null 1)" >>"$results"
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

node - "$results" "$size_mb" "$rounds" "${peers[@]}" <<'JS'
const fs = require('fs');
const [file, sizeText, roundsText, ...peers] = process.argv.slice(2);
const size = Number(sizeText);
const rows = fs.readFileSync(file, 'utf8').trim().split('\n').map((l) => l.split(' '));
const pick = (who, kind, col) => rows.filter((r) => r[0] === who && r[1] === kind).map((r) => Number(r[col]));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1;
                         return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
const fig = (who, base) => ({
  warm: median(pick(who, 'warm', 2)), cold: median(pick(who, 'cold', 2)),
  peak: median(pick(who, 'cold', 3)), net: median(pick(who, 'cold', 3)) - base,
});
const app = fig('app', pick('app', 'base', 3)[0]);
const peerBase = peers.length ? pick('peer', 'base', 3)[0] : 0;
const pad = (s, n) => String(s).padStart(n);
console.log(`medians of ${roundsText} alternating rounds; ratio = peer's time / app's time`);
console.log(`${'parser'.padEnd(22)}${pad('warm ms', 9)}${pad('ratio', 8)}${pad('cold ms', 9)}` +
            `${pad('ratio', 8)}${pad('peak MB', 9)}${pad('net MB', 8)}${pad('/file', 7)}`);
const row = (name, f) => console.log(
  `${name.padEnd(22)}${pad(f.warm.toFixed(1), 9)}${pad((f.warm / app.warm).toFixed(1) + 'x', 8)}` +
  `${pad(f.cold.toFixed(1), 9)}${pad((f.cold / app.cold).toFixed(1) + 'x', 8)}` +
  `${pad(f.peak.toFixed(1), 9)}${pad(f.net.toFixed(1), 8)}${pad((f.net / size).toFixed(2) + 'x', 7)}`);
row('orvane M3uParser', app);
for (const p of peers) row(p, fig(p, peerBase));
console.log('\nnet MB: peak over the same process run on an empty input (file, catalogue and');
console.log('everything parsing needs meanwhile); /file: that over the file size.');
JS
