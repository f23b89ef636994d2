// CSV import of 10,000 and 100,000 rows and of 10,000 tracks, each beside the open of the same
// blocks as a JSON document, through the fake host. An import may cost a few opens, but no part
// of it may grow faster than the file: the 100,000 rows must cost about ten times the 10,000.
// Prints the median of each with the load average.

import { loadavg } from 'node:os';
import { afterAll, bench, describe } from 'vitest';
import { initAppConfig } from './appConfigStore.svelte';
import { csvRowsOf, formatCsv, importCsv } from './csv';
import { openTimetableFromPath, toDocument } from './documentFiles';
import { installFakeHost } from './testing/fakeHost';
import { benchmarkDocument } from './testing/scheduleFixtures';
import { DEFAULT_CONFIG, markSaved, replaceDocument } from './timetableStore.svelte';
import type { DocumentState } from './timetableTypes';

// Runs of the small cases are short and vary more on a busy machine, so they run more often.
const optionsFor = (blocks: number) => ({
  time: 0,
  iterations: blocks > 50_000 ? 5 : 15,
  warmupTime: 0,
  warmupIterations: 2,
});

const host = installFakeHost();
host.directories.add('/plans');
await initAppConfig();

/** One block in each of `count` tracks, all on one day. */
function trackPerBlock(count: number): DocumentState {
  const tracks = Array.from({ length: count }, (_, order) => ({
    id: crypto.randomUUID(),
    name: `Room ${order + 1}`,
    order,
  }));
  const blocks = tracks.map((track, i) => ({
    id: crypto.randomUUID(),
    trackId: track.id,
    title: `Session ${i + 1}`,
    startMinutes: 600 + (i % 8) * 30,
    endMinutes: 660 + (i % 8) * 30,
    status: 'planned' as const,
    day: 'Day 1',
  }));
  return { config: { ...DEFAULT_CONFIG }, tracks, blocks, days: ['Day 1'], currentDay: 'Day 1' };
}

const CASES = [
  ['10,000 rows', benchmarkDocument(2_000)],
  ['100,000 rows', benchmarkDocument(20_000)],
  ['10,000 tracks', trackPerBlock(10_000)],
] as const;

const encoder = new TextEncoder();

// The CSV file of each case, and the document its import gives, saved as JSON: both hold the
// same tracks, blocks and days.
for (const [name, document] of CASES) {
  host.files.set(
    `/plans/${name}.csv`,
    encoder.encode(formatCsv(csvRowsOf(document.blocks, document.tracks))),
  );
  replaceDocument(document);
  await importOnce(name);
  host.files.set(`/plans/${name}.json`, encoder.encode(JSON.stringify(toDocument(), null, 2)));
}

const samples = new Map<string, number[]>();

async function timed(name: string, run: () => Promise<boolean>): Promise<void> {
  host.calls.length = 0;
  const started = performance.now();
  const done = await run();
  const elapsed = performance.now() - started;
  if (!done) throw new Error(`${name} failed`);
  samples.set(name, [...(samples.get(name) ?? []), elapsed]);
}

function median(name: string): number {
  const sorted = [...(samples.get(name) ?? [])].sort((a, b) => a - b);
  return sorted[sorted.length >> 1] ?? NaN;
}

async function importOnce(name: string): Promise<boolean> {
  markSaved();
  host.dialogAnswers.push(`/plans/${name}.csv`);
  return importCsv();
}

for (const [name, document] of CASES) {
  const options = optionsFor(document.blocks.length);
  describe(`${name}`, () => {
    bench('importCsv', () => timed(`import ${name}`, () => importOnce(name)), options);
    bench(
      'openTimetableFromPath',
      () => timed(`open ${name}`, () => openTimetableFromPath(`/plans/${name}.json`)),
      options,
    );
  });
}

afterAll(() => {
  const ms = (name: string) => `${median(name).toFixed(0)} ms`;
  const rows = CASES.map(([name, document]) => {
    const ratio = median(`import ${name}`) / median(`open ${name}`);
    return `${name} (${document.blocks.length} blocks, ${document.tracks.length} tracks): import ${ms(`import ${name}`)}, JSON open ${ms(`open ${name}`)}, ratio ${ratio.toFixed(2)} (at most 3)`;
  });
  const growth = median('import 100,000 rows') / median('import 10,000 rows');
  console.log(
    [
      `CSV import beside the JSON open of the same blocks (medians; load average ${loadavg()
        .map((load) => load.toFixed(2))
        .join(' ')}):`,
      ...rows,
      `import of 100,000 rows / 10,000 rows: ${growth.toFixed(2)} (at most 12)`,
    ].join('\n'),
  );
});
