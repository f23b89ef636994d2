// What a track column tells each of its blocks beyond the block itself: whether it is edited,
// moved or resized, whether it overlaps another, and its column among the blocks it overlaps.
//
// A column hands these on as one record per block, held in a signal of that block's own. Derived
// per block from the column's overlaps and layouts, every block would run again whenever they
// change, which a resize does at every pointer step; written here once per change, a record
// whose values stay the same stays the same object and notifies nobody, so only the blocks whose
// state changed run again. Each block also follows one signal instead of one per value, which
// matters when a board mounts thousands of blocks.

import type { Block, BlockLayout } from '$core/timetableTypes';

export interface BlockState {
  isEditing: boolean;
  isDragging: boolean;
  wasActuallyDragged: boolean;
  isResizing: boolean;
  hasOverlap: boolean;
  layoutColumn: number;
  layoutTotalColumns: number;
}

/** The ids of the column's own blocks that the editor and the gestures hold, else null. */
export interface HeldBlocks {
  edited: string | null;
  dragged: string | null;
  resized: string | null;
  /** Read only for the dragged block, so that no other block depends on it. */
  draggedHasMoved: () => boolean;
}

/** A block's column among those it overlaps; alone in the track's width without a layout. */
function placement(layout: BlockLayout | undefined) {
  return { layoutColumn: layout?.column ?? 0, layoutTotalColumns: layout?.totalColumns ?? 1 };
}

function sameState(a: BlockState, b: BlockState): boolean {
  return (
    a.isEditing === b.isEditing &&
    a.isDragging === b.isDragging &&
    a.wasActuallyDragged === b.wasActuallyDragged &&
    a.isResizing === b.isResizing &&
    a.hasOverlap === b.hasOverlap &&
    a.layoutColumn === b.layoutColumn &&
    a.layoutTotalColumns === b.layoutTotalColumns
  );
}

/** The block's state; `previous` itself when the values are unchanged. */
export function blockState(
  previous: BlockState | undefined,
  block: Block,
  held: HeldBlocks,
  overlappingIds: ReadonlySet<string>,
  layouts: ReadonlyMap<string, BlockLayout>,
): BlockState {
  const isDragging = held.dragged === block.id;
  const state: BlockState = {
    isEditing: held.edited === block.id,
    isDragging,
    wasActuallyDragged: isDragging && held.draggedHasMoved(),
    isResizing: held.resized === block.id,
    hasOverlap: overlappingIds.has(block.id),
    ...placement(layouts.get(block.id)),
  };
  return previous && sameState(previous, state) ? previous : state;
}

class Cell {
  /** What the signal holds, read without subscribing. */
  known: BlockState;
  current = $state.raw<BlockState>() as BlockState;

  constructor(state: BlockState) {
    this.known = state;
    this.current = state;
  }
}

/** A block that no gesture or editor holds, that overlaps nothing, alone in its column. */
const IDLE: BlockState = Object.freeze({
  isEditing: false,
  isDragging: false,
  wasActuallyDragged: false,
  isResizing: false,
  hasOverlap: false,
  layoutColumn: 0,
  layoutTotalColumns: 1,
});

export class BlockStateCells {
  // By block record: a changed block is a new record, drawn anew anyway, and a repeated id
  // cannot make two blocks share a cell. The cell of a record that goes goes with it.
  #cells = new WeakMap<Block, Cell>();

  /** Brings the cell of every block up to the column's state. */
  update(
    blocks: readonly Block[],
    held: HeldBlocks,
    overlappingIds: ReadonlySet<string>,
    layouts: ReadonlyMap<string, BlockLayout>,
  ): void {
    for (const block of blocks) {
      const cell = this.#cells.get(block);
      const state = blockState(cell?.known, block, held, overlappingIds, layouts);
      if (!cell) {
        this.#cells.set(block, new Cell(state));
      } else if (state !== cell.known) {
        cell.known = state;
        cell.current = state;
      }
    }
  }

  /** Whether the block was last written in the column that `layout` places a block in. */
  placedAlike(block: Block, layout: BlockLayout | undefined): boolean {
    const known = this.#cells.get(block)?.known ?? IDLE;
    const { layoutColumn, layoutTotalColumns } = placement(layout);
    return known.layoutColumn === layoutColumn && known.layoutTotalColumns === layoutTotalColumns;
  }

  /** The block's state, followed as a signal of that block's own. */
  read(block: Block): BlockState {
    return this.#cells.get(block)?.current ?? IDLE;
  }
}
