// Starts the benchmark build of the program and the bare reference window several times each
// and prints the median time from process start to the first page's load finished, the median
// round trip of one call from the page, and the ratios. The program's starts also save and open
// a document of 20,000 blocks beside JSON.stringify and JSON.parse of it in the same page, and
// time small calls while a 50 MB write runs. Needs an X display (make bench).

import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

// The build folder that `make bench` built, BUILD_DIR of the Makefile.
const build = resolve(import.meta.dirname, '../..', process.env.BUILD_DIR ?? 'build', 'bench');
const runs = Number(process.env.DAYLOOM_BENCH_RUNS ?? 7);

function runOnce(binary, dataHome) {
  return new Promise((done, fail) => {
    const started = process.hrtime.bigint();
    const child = spawn(binary, [], {
      env: { ...process.env, XDG_DATA_HOME: dataHome },
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    let output = '';
    let loadedMs = null;
    child.stdout.on('data', (chunk) => {
      output += chunk;
      if (loadedMs === null && output.includes('first-page-loaded')) {
        loadedMs = Number(process.hrtime.bigint() - started) / 1e6;
      }
    });
    child.on('error', fail);
    child.on('exit', (code) => {
      const match = /round-trip-median-us (\d+)/.exec(output);
      const document = /^document (.*)$/m.exec(output);
      if (code !== 0 || loadedMs === null || !match)
        fail(new Error(`${binary} ended with ${code}: ${output}`));
      else
        done({
          loadedMs,
          roundTripUs: Number(match[1]),
          document: document ? JSON.parse(document[1]) : null,
        });
    });
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

async function measure(binary) {
  const results = [];
  for (let i = 0; i < runs; i++) {
    const dataHome = await mkdtemp(join(tmpdir(), 'dayloom-bench-'));
    try {
      results.push(await runOnce(binary, dataHome));
    } finally {
      await rm(dataHome, { recursive: true, force: true });
    }
  }
  const documents = results.map((r) => r.document).filter(Boolean);
  const document = documents.length
    ? Object.fromEntries(
        Object.keys(documents[0]).map((key) => [key, median(documents.map((d) => d[key]))]),
      )
    : null;
  return {
    loadedMs: median(results.map((r) => r.loadedMs)),
    roundTripUs: median(results.map((r) => r.roundTripUs)),
    document,
  };
}

// Warm the disk cache once so neither side pays for the first start alone.
await runOnce(join(build, 'dayloom_bare_window'), tmpdir());
const program = await measure(join(build, 'dayloom_bench_host'));
const bare = await measure(join(build, 'dayloom_bare_window'));

const row = (name, a, b, unit) =>
  `${name.padEnd(34)}${a.toFixed(unit === 'ms' ? 1 : 0).padStart(10)} ${unit}${b.toFixed(unit === 'ms' ? 1 : 0).padStart(10)} ${unit}${(a / b).toFixed(2).padStart(9)}`;
console.log(`shell benchmark, median of ${runs} starts each`);
console.log(
  `${''.padEnd(34)}${'dayloom'.padStart(13)}${'bare'.padStart(13)}${'ratio'.padStart(9)}`,
);
console.log(row('start to first page loaded', program.loadedMs, bare.loadedMs, 'ms'));
console.log(row('round trip (1000 calls)', program.roundTripUs, bare.roundTripUs, 'us'));
console.log('targets: start-up ratio at most 1.30, round-trip ratio at most 2.00');

const doc = program.document;
if (!doc) throw new Error('the program measured no document');
const docRow = (name, a, b) =>
  `${name.padEnd(34)}${a.toFixed(1).padStart(10)} ms${b.toFixed(1).padStart(10)} ms${(a / b).toFixed(2).padStart(9)}`;
console.log('');
console.log(`document of 20,000 blocks (${(doc.bytes / 1e6).toFixed(2)} MB), median over starts`);
console.log(`${''.padEnd(34)}${'host'.padStart(13)}${'JSON'.padStart(13)}${'ratio'.padStart(9)}`);
console.log(docRow('save (UTF-8 + storeTextFile)', doc.save, doc.stringify));
console.log(docRow('open (loadTextFile + UTF-8)', doc.open, doc.parse));
console.log(
  `fileExists during a 50 MB write: median ${doc.latencyMedian.toFixed(1)} ms, ` +
    `slowest ${doc.latencyMax.toFixed(1)} ms (${doc.calls} calls)`,
);
console.log('targets: each document ratio at most 3.00; a call answered within 50 ms meanwhile');
