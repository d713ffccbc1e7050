#!/usr/bin/env bash
# Start from the cache at 150,000 entries: the app reading its stored catalogue from disk and
# putting it in adult-last order for the screens (BM_StartFromCache150k, freeing included) against
# node's JSON.parse of the same catalogue text, which the benchmark runs itself.
#   usage: bench/compare_start_cache.sh [build-dir] [rounds]
# The build needs -DORVANE_BENCH=ON. Exits non-zero when the app is slower than JSON.parse or the
# ordering copied the items.
set -euo pipefail

BUILD=${1:-build}
ROUNDS=${2:-3}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT

for ((r = 0; r < ROUNDS; r++)); do
  "$BUILD/bench/orvane_bench" --benchmark_filter='^BM_StartFromCache150k/' \
    --benchmark_format=json > "$DIR/app-$r.json" 2> /dev/null
done

node - "$DIR" "$ROUNDS" <<'JS'
const fs = require('fs');
const [dir, roundsText] = process.argv.slice(2);
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1;
                         return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
const app = [], first = [], warm = [];
let copied = 0, mb = 0;
for (let r = 0; r < Number(roundsText); r++) {
  for (const b of JSON.parse(fs.readFileSync(`${dir}/app-${r}.json`, 'utf8')).benchmarks) {
    if (b.run_type !== 'iteration') continue;
    app.push(b.real_time);
    first.push(b.node_parse_first_ms);
    warm.push(b.node_parse_warm_ms);
    copied = Math.max(copied, b.items_copied);
    mb = b.text_mb;
  }
}
const a = median(app), f = median(first), w = median(warm);
console.log(`catalogue text ${mb.toFixed(1)} MB; medians of ${app.length} loads`);
console.log(`app load + ordering ${a.toFixed(0)} ms; node JSON.parse first ${f.toFixed(0)} ms ` +
            `(${(f / a).toFixed(2)}x), repeated ${w.toFixed(0)} ms (${(w / a).toFixed(2)}x)`);
console.log(`lists the ordering copied: ${copied}`);
const pass = a <= w && copied === 0;
console.log(pass ? 'PASS: within JSON.parse, no copy' : 'FAIL');
process.exitCode = pass ? 0 : 1;
JS
