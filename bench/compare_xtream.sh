#!/usr/bin/env bash
# Side by side on the same bytes, in each JSON layout a panel may send (compact, spaced with
# "}, {" between entries, pretty-printed, compact with escaped slashes): the app reading a big
# panel's six list answers (20,000 live channels, 100,000 movies, 20,000 series) from their files
# into the records it keeps, freeing them included, against node reading the same files and
# JSON.parse of those texts. Rounds alternate the two so that a busy machine weighs on both alike.
#   usage: bench/compare_xtream.sh [build-dir] [rounds] [layouts...]
# The build needs -DORVANE_BENCH=ON. Exits non-zero when the app is not at least twice as fast
# as JSON.parse alone in every layout, first in a fresh process and repeated.
set -euo pipefail

BUILD=${1:-build}
ROUNDS=${2:-3}
shift $(( $# > 2 ? 2 : $# ))
LAYOUTS=("$@")
[[ ${#LAYOUTS[@]} -gt 0 ]] || LAYOUTS=(compact spaced pretty escaped)
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT

cat > "$DIR/parse.js" <<'JS'
// The first read and JSON.parse of all six files in this process, then nine more; each time
// both with the file reads (as the app's figure has them) and JSON.parse alone.
const fs = require('fs');
const dir = process.argv[2];
const actions = ['get_live_categories', 'get_live_streams', 'get_vod_categories',
                 'get_vod_streams', 'get_series_categories', 'get_series'];
const out = { cold: 0, coldParse: 0, warm: [], warmParse: [] };
for (let i = 0; i < 10; i++) {
  const t0 = process.hrtime.bigint();
  const texts = actions.map((a) => fs.readFileSync(`${dir}/${a}.json`, 'utf8'));
  const t1 = process.hrtime.bigint();
  const parsed = texts.map((t) => JSON.parse(t));
  const t2 = process.hrtime.bigint();
  if (parsed.length !== 6) throw new Error('parse');
  const all = Number(t2 - t0) / 1e6, parse = Number(t2 - t1) / 1e6;
  if (i === 0) { out.cold = all; out.coldParse = parse; }
  else { out.warm.push(all); out.warmParse.push(parse); }
}
console.log(JSON.stringify(out));
JS

cat > "$DIR/report.js" <<'JS'
// Reads one layout's rounds and prints the medians and the ratios; exit code 3 below the goal.
const fs = require('fs');
const [dir, layout, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText);
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1;
                         return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
const node = { cold: [], coldParse: [], warm: [], warmParse: [] }, app = { cold: [], warm: [] };
let megabytes = 0;
for (let r = 0; r < rounds; r++) {
  const n = JSON.parse(fs.readFileSync(`${dir}/node-${r}.json`, 'utf8'));
  node.cold.push(n.cold);
  node.coldParse.push(n.coldParse);
  node.warm.push(...n.warm);
  node.warmParse.push(...n.warmParse);
  const b = JSON.parse(fs.readFileSync(`${dir}/app-${r}.json`, 'utf8'));
  for (const run of b.benchmarks) {
    if (run.run_type !== 'iteration') continue;
    if (run.name.startsWith('BM_XtreamListsFromFilesCold/')) {
      if (run.repetition_index === 0) app.cold.push(run.real_time);  // only the first is cold
    } else if (run.name.startsWith('BM_XtreamListsFromFiles/')) {
      app.warm.push(run.real_time);
      megabytes = run.MB;
    }
  }
}
let pass = true;
const row = (label, a, n, p) => {
  const ratio = p / a;
  pass = pass && ratio >= 2;
  console.log(`  ${label.padEnd(10)} app ${a.toFixed(0).padStart(6)} ms   node read+parse ` +
              `${n.toFixed(0).padStart(6)} ms (${(n / a).toFixed(2)}x)   JSON.parse alone ` +
              `${p.toFixed(0).padStart(6)} ms (${ratio.toFixed(2)}x)`);
};
console.log(`${layout}: ${megabytes.toFixed(1)} MB, ${rounds} rounds (medians; ratios node ÷ app)`);
row('fresh', median(app.cold), median(node.cold), median(node.coldParse));
row('warm', median(app.warm), median(node.warm), median(node.warmParse));
console.log(pass ? '  PASS: at least 2x JSON.parse' : '  FAIL: under 2x JSON.parse');
process.exitCode = pass ? 0 : 3;
JS

status=0
for layout in "${LAYOUTS[@]}"; do
  case $layout in
    compact) opts=(--json compact) ;;
    spaced) opts=(--json spaced) ;;
    pretty) opts=(--json pretty) ;;
    escaped) opts=(--json compact --escaped-slashes) ;;
    *) echo "unknown layout $layout (compact, spaced, pretty, escaped)" >&2; exit 2 ;;
  esac
  answers="$DIR/$layout"
  "$BUILD/bench/orvane_gen" xtream 20000 100000 20000 "$answers" "${opts[@]}" > /dev/null
  for ((r = 0; r < ROUNDS; r++)); do
    node "$DIR/parse.js" "$answers" > "$DIR/node-$r.json"
    ORVANE_XTREAM_DIR="$answers" "$BUILD/bench/orvane_bench" \
      --benchmark_filter='^BM_XtreamListsFromFiles(Cold)?/' --benchmark_repetitions=3 \
      --benchmark_format=json > "$DIR/app-$r.json" 2> /dev/null
  done
  node "$DIR/report.js" "$DIR" "$layout" "$ROUNDS" || status=1
  rm -rf "$answers"
done
exit $status
