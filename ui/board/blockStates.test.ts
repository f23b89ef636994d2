import { describe, expect, test, vi } from 'vitest';
import type { Block, BlockLayout } from '$core/timetableTypes';
import { blockState, type HeldBlocks } from './blockStates';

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
