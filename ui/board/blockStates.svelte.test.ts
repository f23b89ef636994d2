import { flushSync } from 'svelte';
import { describe, expect, test, vi } from 'vitest';
import type { Block, BlockLayout } from '$core/timetableTypes';
import { BlockStateCells, blockState, type HeldBlocks } from './blockStates.svelte';

const block: Block = {
  id: 'b1',
  trackId: 't1',
  title: 'Set',
  startMinutes: 600,
  endMinutes: 660,
  day: 'Day 1',
};
const NONE: HeldBlocks = {
  edited: null,
  dragged: null,
  resized: null,
  draggedHasMoved: () => true,
};
const layouts = (column: number, total: number): ReadonlyMap<string, BlockLayout> =>
  new Map([['b1', { blockId: 'b1', column, totalColumns: total }]]);

describe('blockState', () => {
  test('reads the held ids, the overlap and the column of the block', () => {
    const held = { ...NONE, edited: 'b1', dragged: 'b1', resized: 'b2' };
    expect(blockState(undefined, block, held, new Set(['b1']), layouts(1, 3))).toEqual({
      isEditing: true,
      isDragging: true,
      wasActuallyDragged: true,
      isResizing: false,
      hasOverlap: true,
      layoutColumn: 1,
      layoutTotalColumns: 3,
    });
    // A block without a layout stands alone.
    const alone = blockState(undefined, block, NONE, new Set(), new Map());
    expect([alone.layoutColumn, alone.layoutTotalColumns]).toEqual([0, 1]);
  });

  test('stays the same record while its values do, and is replaced when one changes', () => {
    const first = blockState(undefined, block, NONE, new Set(), layouts(0, 1));
    expect(blockState(first, block, NONE, new Set(['b9']), layouts(0, 1))).toBe(first);
    const moved = blockState(first, block, NONE, new Set(), layouts(1, 2));
    expect(moved).not.toBe(first);
    expect(moved.layoutColumn).toBe(1);
  });

  test('asks whether the move has passed the threshold for the dragged block only', () => {
    const draggedHasMoved = vi.fn(() => true);
    const held = { ...NONE, dragged: 'b2', draggedHasMoved };
    expect(blockState(undefined, block, held, new Set(), new Map()).wasActuallyDragged).toBe(false);
    expect(draggedHasMoved).not.toHaveBeenCalled();
  });
});

function blockOf(id: string, startMinutes: number, endMinutes: number): Block {
  return { id, trackId: 't1', title: id, startMinutes, endMinutes, day: 'Day 1' };
}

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
  const a = blockOf('a', 600, 660);
  const b = blockOf('b', 660, 720);
  const c = blockOf('c', 720, 780);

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
    const twin = blockOf('a', 900, 960);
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
