#!/usr/bin/env bash
# Start from the cache at 150,000 entries: the app reading its stored catalogue from disk and
# putting it in adult-last order for the screens (freeing included) against node's JSON.parse of
# the same catalogue text, which the benchmark runs itself. Two caches: one stored in adult-last
# order, as every refresh stores it (BM_StartFromCache150k), and one stored in the order the
# generator made it, as a cache written by other means or an older build may hold it
# (BM_StartFromCache150kStoredUnordered).
#   usage: bench/compare_start_cache.sh [build-dir] [rounds]
# The build needs -DORVANE_BENCH=ON. Exits non-zero when either start is slower than JSON.parse
# repeated or the ordering copied the items.
set -euo pipefail

BUILD=${1:-build}
ROUNDS=${2:-3}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT

for ((r = 0; r < ROUNDS; r++)); do
  "$BUILD/bench/orvane_bench" --benchmark_filter='^BM_StartFromCache150k(StoredUnordered)?/' \
    --benchmark_format=json > "$DIR/app-$r.json" 2> /dev/null
done

node - "$DIR" "$ROUNDS" <<'JS'
const fs = require('fs');
const [dir, roundsText] = process.argv.slice(2);
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1;
                         return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
const runs = {};
let mb = 0;
for (let r = 0; r < Number(roundsText); r++) {
  for (const b of JSON.parse(fs.readFileSync(`${dir}/app-${r}.json`, 'utf8')).benchmarks) {
    if (b.run_type !== 'iteration') continue;
    const name = b.name.split('/')[0];
    const run = runs[name] ??= { app: [], order: [], first: [], warm: [], copied: 0 };
    run.app.push(b.real_time);
    run.order.push(b.ordering_ms);
    run.first.push(b.node_parse_first_ms);
    run.warm.push(b.node_parse_warm_ms);
    run.copied = Math.max(run.copied, b.items_copied);
    mb = b.text_mb;
  }
}
console.log(`catalogue text ${mb.toFixed(1)} MB; medians of ${roundsText} rounds of five loads`);
let pass = true;
for (const [name, run] of Object.entries(runs)) {
  const a = median(run.app), f = median(run.first), w = median(run.warm);
  const label = name.endsWith('StoredUnordered') ? 'stored unordered' : 'stored in order';
  console.log(`${label.padEnd(17)} app load + ordering ${a.toFixed(0)} ms (ordering ` +
              `${median(run.order).toFixed(0)} ms); node JSON.parse first ${f.toFixed(0)} ms ` +
              `(${(f / a).toFixed(2)}x), repeated ${w.toFixed(0)} ms (${(w / a).toFixed(2)}x); ` +
              `lists copied: ${run.copied}`);
  pass = pass && a <= w && run.copied === 0;
}
console.log(pass ? 'PASS: within JSON.parse, no copy' : 'FAIL');
process.exitCode = pass ? 0 : 1;
JS
