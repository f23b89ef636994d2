// One pointer step of a resize on the board, as the board and the title bar pay for it: the
// store's block update, the resized track's list and its layout (the blocks by start, the blocks
// that overlap, the stretches of overlap, the columns) and the unsaved-changes check; once with
// the program's own code and once with the pairwise reference over the selected day's blocks and
// a whole-document serialisation, as a board without a per-track index would. Prints the median
// step of each and their ratio.

import { afterAll, bench, describe } from 'vitest';
import {
  calculateBlockLayoutsReference,
  findOverlapsReference,
  serialiseDocument,
  updateBlockReference,
} from './testing/overlapReference';
import { benchmarkDocument } from './testing/scheduleFixtures';
import * as store from './timetableStore.svelte';
import type { Block, DocumentState } from './timetableTypes';

const SIZES = [1_000, 5_000, 20_000];
const OPTIONS = { time: 3000, warmupTime: 500, warmupIterations: 5 };

interface Setup {
  document: DocumentState;
  resized: Block;
}

const setups = new Map<number, Setup>();

function setupFor(size: number): Setup {
  let setup = setups.get(size);
  if (!setup) {
    // The documents of the smaller sizes are done with; collecting them now keeps their
    // collection out of the measured steps (the bench script runs node with --expose-gc).
    setups.clear();
    (globalThis as { gc?: () => void }).gc?.();
    const document = benchmarkDocument(size);
    const dayBlocks = document.blocks.filter((b) => b.day === document.currentDay);
    setup = { document, resized: dayBlocks[Math.floor(dayBlocks.length / 2)] as Block };
    setups.set(size, setup);
  }
  return setup;
}

function median(samples: number[]): number {
  const sorted = [...samples].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2
    ? (sorted[middle] as number)
    : ((sorted[middle - 1] as number) + (sorted[middle] as number)) / 2;
}

const samples = new Map<string, number[]>();

function record(key: string, elapsed: number): void {
  const list = samples.get(key);
  if (list) list.push(elapsed);
  else samples.set(key, [elapsed]);
}

// The store runs in the page as Svelte's client build; the server build of the unit project
// would measure something else.
const clientBuild = typeof window !== 'undefined';

/** Alternating sizes, so that every step really changes the block. */
function nextEnd(resized: Block, step: number): number {
  return resized.endMinutes + (step % 2 === 0 ? 15 : 0);
}

let loadedSize = 0;
let implementationSteps = 0;
let referenceSteps = 0;
let referenceSize = 0;
let referenceBlocks: readonly Block[] = [];
let referenceSaved = '';

for (const size of SIZES) {
  describe.skipIf(!clientBuild)(`resize step, ${size} blocks per day`, () => {
    bench(
      'implementation',
      () => {
        const { document, resized } = setupFor(size);
        if (loadedSize !== size) {
          store.replaceDocument(document);
          store.markSaved();
          loadedSize = size;
        }
        const started = performance.now();
        store.updateBlock(resized.id, { endMinutes: nextEnd(resized, implementationSteps++) });
        store.getTrackDayBlocks(document.currentDay, resized.trackId);
        store.getTrackDayLayout(document.currentDay, resized.trackId);
        store.hasUnsavedChanges();
        record(`implementation ${size}`, performance.now() - started);
      },
      OPTIONS,
    );

    bench(
      'reference',
      () => {
        const { document, resized } = setupFor(size);
        if (referenceSize !== size) {
          referenceBlocks = document.blocks;
          referenceSaved = serialiseDocument(document);
          referenceSize = size;
        }
        const started = performance.now();
        referenceBlocks = updateBlockReference(referenceBlocks, resized.id, {
          endMinutes: nextEnd(resized, referenceSteps++),
        });
        const dayBlocks = referenceBlocks.filter((b) => b.day === document.currentDay);
        findOverlapsReference(dayBlocks);
        calculateBlockLayoutsReference(dayBlocks);
        void (serialiseDocument({ ...document, blocks: referenceBlocks }) !== referenceSaved);
        record(`reference ${size}`, performance.now() - started);
      },
      OPTIONS,
    );
  });
}

afterAll(() => {
  if (!clientBuild) return;
  const ms = (value: number, width: number) => `${value.toFixed(3)} ms`.padStart(width);
  const lines = [
    '',
    'Median time of one resize step (updateBlock + the track list + its layout + hasUnsavedChanges)',
    `${'blocks/day'.padStart(10)}${'implementation'.padStart(16)}${'reference'.padStart(14)}${'ratio'.padStart(9)}`,
  ];
  const own = new Map<number, number>();
  for (const size of SIZES) {
    const step = median(samples.get(`implementation ${size}`) ?? [NaN]);
    const reference = median(samples.get(`reference ${size}`) ?? [NaN]);
    own.set(size, step);
    lines.push(
      `${String(size).padStart(10)}${ms(step, 16)}${ms(reference, 14)}${`${(reference / step).toFixed(1)}x`.padStart(9)}`,
    );
  }
  const growth = (own.get(20_000) ?? NaN) / (own.get(5_000) ?? NaN);
  lines.push(`step at 20000 / step at 5000: ${growth.toFixed(2)}x`, '');
  console.log(lines.join('\n'));
});
