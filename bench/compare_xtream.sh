#!/usr/bin/env bash
# Side by side on the same bytes: the app mapping a big panel's six list answers (20,000 live
# channels, 100,000 movies, 20,000 series) into records, and node's JSON.parse of those texts
# alone. Rounds alternate the two so that a busy machine weighs on both alike.
#   usage: bench/compare_xtream.sh [build-dir] [rounds]
# The build needs -DORVANE_BENCH=ON.
set -euo pipefail

BUILD=${1:-build}
ROUNDS=${2:-3}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT

"$BUILD/bench/orvane_gen" xtream 20000 100000 20000 "$DIR/answers"

cat > "$DIR/parse.js" <<'JS'
// Prints the time of the first JSON.parse of all six texts in this process, then of nine more.
const fs = require('fs');
const dir = process.argv[2];
const actions = ['get_live_categories', 'get_live_streams', 'get_vod_categories',
                 'get_vod_streams', 'get_series_categories', 'get_series'];
const texts = actions.map((a) => fs.readFileSync(`${dir}/${a}.json`, 'utf8'));
const times = [];
for (let i = 0; i < 10; i++) {
  const t0 = process.hrtime.bigint();
  const parsed = texts.map((t) => JSON.parse(t));
  times.push(Number(process.hrtime.bigint() - t0) / 1e6);
  if (parsed.length !== 6) throw new Error('parse');
}
console.log(JSON.stringify({cold: times[0], warm: times.slice(1)}));
JS

cat > "$DIR/report.js" <<'JS'
// Reads the rounds' results and prints the medians and the ratios.
const fs = require('fs');
const dir = process.argv[2];
const rounds = Number(process.argv[3]);
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1;
                         return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
const node = { cold: [], warm: [] }, app = { cold: [], warm: [] };
let megabytes = 0;
for (let r = 0; r < rounds; r++) {
  const n = JSON.parse(fs.readFileSync(`${dir}/node-${r}.json`, 'utf8'));
  node.cold.push(n.cold);
  node.warm.push(...n.warm);
  const b = JSON.parse(fs.readFileSync(`${dir}/app-${r}.json`, 'utf8'));
  for (const run of b.benchmarks) {
    if (run.run_type !== 'iteration') continue;
    if (run.name.startsWith('BM_XtreamMapCatalogCold')) {
      if (run.repetition_index === 0) app.cold.push(run.real_time);  // only the first is cold
    }
    else if (run.name.startsWith('BM_XtreamMapCatalog/')) { app.warm.push(run.real_time); megabytes = run.MB; }
  }
}
const row = (label, a, n) => console.log(
    `${label.padEnd(28)} app ${a.toFixed(1).padStart(8)} ms   node ${n.toFixed(1).padStart(8)} ms` +
    `   node/app ${(n / a).toFixed(2)}x`);
console.log(`${megabytes.toFixed(1)} MB of panel answers, ${rounds} rounds (medians)`);
row('first in a fresh process', median(app.cold), median(node.cold));
row('repeated', median(app.warm), median(node.warm));
JS

for ((r = 0; r < ROUNDS; r++)); do
  node "$DIR/parse.js" "$DIR/answers" > "$DIR/node-$r.json"
  ORVANE_XTREAM_DIR="$DIR/answers" "$BUILD/bench/orvane_bench" \
    --benchmark_filter='BM_XtreamMapCatalog(Cold)?/' --benchmark_repetitions=3 \
    --benchmark_format=json > "$DIR/app-$r.json" 2> /dev/null
done
node "$DIR/report.js" "$DIR" "$ROUNDS"
