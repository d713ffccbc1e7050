#!/usr/bin/env bash
# Times writing and reading the 150,000-entry catalogue cache as JSON text: our writer and reader
# (orvane_bench) against node's JSON.stringify and JSON.parse on the very same text.
#   bench/compare_catalog_json.sh [build-dir]   (default: build-bench; configured if missing)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
runs="${RUNS:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

command -v node >/dev/null || { echo "node is needed for the comparison" >&2; exit 1; }
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_BENCH=ON >/dev/null
fi
cmake --build "$build" --target orvane_bench --parallel "${JOBS:-3}" >/dev/null

# Ours: medians of repeated runs; the benchmark also leaves the text it wrote for node.
ORVANE_CATALOG_JSON_OUT="$work/catalog.json" QT_QPA_PLATFORM=offscreen \
  "$build/bench/orvane_bench" --benchmark_filter='BM_CatalogJson(Write|Read)150k' \
  --benchmark_repetitions="$runs" --benchmark_min_time=0.5 \
  --benchmark_format=json >"$work/ours.json" 2>/dev/null

node - "$work/ours.json" "$work/catalog.json" "$runs" <<'JS'
const fs = require('fs');
const [oursPath, textPath, runsArg] = process.argv.slice(2);
const runs = Number(runsArg);
const median = (a) => a.slice().sort((x, y) => x - y)[a.length >> 1];

const ours = {};
for (const b of JSON.parse(fs.readFileSync(oursPath, 'utf8')).benchmarks) {
  if (b.aggregate_name !== 'median') continue;
  const ms = b.real_time * ({ns: 1e-6, us: 1e-3, ms: 1, s: 1e3}[b.time_unit]);
  ours[b.run_name.includes('Write') ? 'write' : 'read'] = ms;
}

const text = fs.readFileSync(textPath, 'utf8');
const parse = [], stringify = [];
let same = true;
for (let i = 0; i < runs; i++) {
  const t0 = process.hrtime.bigint();
  const value = JSON.parse(text);
  const t1 = process.hrtime.bigint();
  const out = JSON.stringify(value);
  const t2 = process.hrtime.bigint();
  same = same && out === text;
  parse.push(Number(t1 - t0) / 1e6);
  stringify.push(Number(t2 - t1) / 1e6);
}
const node = {write: median(stringify), read: median(parse)};
const row = (name, a, b) =>
  console.log(name.padEnd(14) + a.toFixed(0).padStart(10) + ' ms' + b.toFixed(0).padStart(12) + ' ms');
console.log(`catalogue text: ${(Buffer.byteLength(text) / 1e6).toFixed(1)} MB, median of ${runs} runs`);
console.log(''.padEnd(14) + 'orvane'.padStart(13) + ('node ' + process.version).padStart(15));
row('write', ours.write, node.write);
row('read', ours.read, node.read);
const oursTotal = ours.write + ours.read, nodeTotal = node.write + node.read;
row('write + read', oursTotal, nodeTotal);
console.log(`node re-serialises our text byte for byte: ${same ? 'yes' : 'NO'}`);
console.log(oursTotal <= nodeTotal ? 'PASS: write + read within node\'s time'
                                   : 'FAIL: write + read slower than node');
process.exitCode = oursTotal <= nodeTotal ? 0 : 1;
JS
