// Save and open of a document of 20,000 blocks through the fake host, each beside the bare
// JSON.stringify or JSON.parse of the same document, and beside those with the UTF-8 encoding or
// decoding that every file write or read needs. Prints the median of each and the ratios.

import { afterAll, bench, describe } from 'vitest';
import { initAppConfig } from './appConfigStore.svelte';
import { openTimetableFromPath, saveTimetable, toDocument } from './documentFiles';
import { encodeText } from './fileIo';
import { installFakeHost } from './testing/fakeHost';
import { benchmarkDocument } from './testing/scheduleFixtures';
import { markSaved, replaceDocument } from './timetableStore.svelte';

const PATH = '/plans/festival.json';
const OPTIONS = { time: 3000, warmupTime: 500, warmupIterations: 5 };

const host = installFakeHost();
host.directories.add('/plans');
await initAppConfig();
replaceDocument(benchmarkDocument(4_000));
markSaved(PATH);
const document = toDocument();
const text = JSON.stringify(document, null, 2);
const bytes = encodeText(text);

const samples = new Map<string, number[]>();

async function timed(name: string, run: () => unknown): Promise<void> {
  const started = performance.now();
  await run();
  const elapsed = performance.now() - started;
  samples.set(name, [...(samples.get(name) ?? []), elapsed]);
}

function median(name: string): number {
  const sorted = [...(samples.get(name) ?? [])].sort((a, b) => a - b);
  return sorted[sorted.length >> 1] ?? NaN;
}

// The fake host records every call with its bytes; forgetting them keeps the heap flat.
async function save(): Promise<void> {
  host.calls.length = 0;
  if (!(await saveTimetable())) throw new Error('the save failed');
}

async function open(): Promise<void> {
  host.calls.length = 0;
  if (!(await openTimetableFromPath(PATH))) throw new Error('the open failed');
}

describe(`save of ${document.blocks.length} blocks`, () => {
  bench('saveTimetable', () => timed('save', save), OPTIONS);
  bench(
    'JSON.stringify',
    () => timed('stringify', () => JSON.stringify(document, null, 2)),
    OPTIONS,
  );
  bench(
    'JSON.stringify + UTF-8',
    () => timed('stringify+utf8', () => encodeText(JSON.stringify(document, null, 2))),
    OPTIONS,
  );
});

describe(`open of ${document.blocks.length} blocks`, () => {
  bench('openTimetableFromPath', () => timed('open', open), OPTIONS);
  bench('JSON.parse', () => timed('parse', () => JSON.parse(text)), OPTIONS);
  bench(
    'UTF-8 + JSON.parse',
    () => timed('utf8+parse', () => JSON.parse(new TextDecoder().decode(bytes))),
    OPTIONS,
  );
});

afterAll(() => {
  const row = (label: string, ours: string, bare: string) =>
    `${label} ${median(ours).toFixed(2)} ms, ${bare} ${median(bare).toFixed(2)} ms, ratio ${(median(ours) / median(bare)).toFixed(2)}`;
  console.log(
    [
      `Document files, ${document.blocks.length} blocks, ${text.length} characters (medians):`,
      row('save', 'save', 'stringify'),
      row('save', 'save', 'stringify+utf8'),
      row('open', 'open', 'parse'),
      row('open', 'open', 'utf8+parse'),
    ].join('\n'),
  );
});
