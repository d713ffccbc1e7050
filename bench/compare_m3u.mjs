// Times one npm playlist parser on a playlist file (run from the scratch folder that holds the
// packages): node compare_m3u.mjs <@iptv/playlist | iptv-playlist-parser | none> <file> [runs]
// Prints one JSON line with the time of each run in ms. "none" only reads the file, as the memory baseline.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { performance } from 'node:perf_hooks';

const [pkg, file, runsText] = process.argv.slice(2);
const require = createRequire(import.meta.url);
const loaders = {
  '@iptv/playlist': async () => (await import('@iptv/playlist')).parseM3U,
  'iptv-playlist-parser': async () => require('iptv-playlist-parser').parse,
  none: async () => (text) => ({ items: [], length: text.length }),
};
if (!loaders[pkg]) throw new Error(`unknown parser ${pkg}`);
const parse = await loaders[pkg]();
const text = readFileSync(file, 'utf8');
const runs = Number(runsText ?? 5);
const times = [];
let entries = 0;
for (let i = 0; i < runs; i++) {
  const start = performance.now();
  const result = parse(text);
  times.push(performance.now() - start);
  entries = (result.channels ?? result.items ?? []).length;
}
console.log(JSON.stringify({ pkg, entries, times }));
