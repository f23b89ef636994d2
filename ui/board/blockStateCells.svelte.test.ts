import { flushSync } from 'svelte';
import { describe, expect, test } from 'vitest';
import type { Block, BlockLayout } from '$core/timetableTypes';
import { BlockStateCells } from './blockStateCells.svelte';
import type { HeldBlocks } from './blockStates';

function block(id: string, startMinutes: number, endMinutes: number): Block {
  return { id, trackId: 't1', title: id, startMinutes, endMinutes, day: 'Day 1' };
}

const NONE: HeldBlocks = {
  edited: null,
  dragged: null,
  resized: null,
  draggedHasMoved: () => true,
};

function columns(...entries: [string, number, number][]): ReadonlyMap<string, BlockLayout> {
  return new Map(
    entries.map(([blockId, column, totalColumns]) => [blockId, { blockId, column, totalColumns }]),
  );
}

/** Counts how often something reading one block's state runs. */
function watch(cells: BlockStateCells, of: Block): { runs: number; stop: () => void } {
  const counter = { runs: 0, stop: () => {} };
  counter.stop = $effect.root(() => {
    $effect(() => {
      void cells.read(of);
      counter.runs++;
    });
  });
  flushSync();
  return counter;
}

describe('block state cells', () => {
  const a = block('a', 600, 660);
  const b = block('b', 660, 720);
  const c = block('c', 720, 780);

  test('a change of the layouts reaches only the blocks whose state changed', () => {
    const cells = new BlockStateCells();
    cells.update([a, b, c], NONE, new Set(), new Map());
    const watched = [a, b, c].map((of) => watch(cells, of));

    // b now overlaps c: both change column, a stays as it was.
    cells.update([a, b, c], NONE, new Set(['b', 'c']), columns(['b', 0, 2], ['c', 1, 2]));
    flushSync();
    expect(watched.map((w) => w.runs)).toEqual([1, 2, 2]);
    expect(cells.read(c)).toMatchObject({
      hasOverlap: true,
      layoutColumn: 1,
      layoutTotalColumns: 2,
    });

    // New sets with the same values notify nobody.
    cells.update([a, b, c], NONE, new Set(['b', 'c']), columns(['b', 0, 2], ['c', 1, 2]));
    flushSync();
    expect(watched.map((w) => w.runs)).toEqual([1, 2, 2]);
    for (const w of watched) w.stop();
  });

  test('a held block is told so, and two blocks with one id keep states of their own', () => {
    const cells = new BlockStateCells();
    const twin = block('a', 900, 960);
    cells.update([a, twin], { ...NONE, resized: 'a' }, new Set(), columns(['a', 0, 1]));
    expect(cells.read(a).isResizing).toBe(true);
    expect(cells.read(twin)).not.toBe(cells.read(a));
    expect(cells.read(b)).toMatchObject({ isResizing: false, layoutTotalColumns: 1 });
  });

  test('a block drawn again after it left the column is told its state anew', () => {
    const cells = new BlockStateCells();
    cells.update([a, b], { ...NONE, edited: 'b' }, new Set(), new Map());
    expect(cells.read(b).isEditing).toBe(true);
    cells.update([a], NONE, new Set(), new Map());
    cells.update([a, b], NONE, new Set(['b']), new Map());
    expect(cells.read(b)).toMatchObject({ isEditing: false, hasOverlap: true });
  });
});
