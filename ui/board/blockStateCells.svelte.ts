// The state of each block of a column, held in a signal of its own. Derived per block from the
// column's overlaps and layouts, every block would run again whenever they change, which a resize
// does at every pointer step; written here once per change, a state that stays the same record
// notifies nobody, and only the blocks whose state changed run again.

import type { Block, BlockLayout } from '$core/timetableTypes';
import { blockState, type BlockState, type HeldBlocks } from './blockStates';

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

  /** The block's state, followed as a signal of that block's own. */
  read(block: Block): BlockState {
    return this.#cells.get(block)?.current ?? IDLE;
  }
}
