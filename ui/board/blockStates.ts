// What a track column tells each of its blocks beyond the block itself: whether it is edited,
// moved or resized, whether it overlaps another, and its column among the blocks it overlaps.
//
// A column hands these on as one record per block, and the record stays the same object while
// its values do. Each block then follows one signal instead of one per value, which matters when
// a board mounts thousands of blocks, and a change of the column's overlaps or layouts (every
// step of a resize) reaches only the blocks whose values changed.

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
  const layout = layouts.get(block.id);
  const state: BlockState = {
    isEditing: held.edited === block.id,
    isDragging,
    wasActuallyDragged: isDragging && held.draggedHasMoved(),
    isResizing: held.resized === block.id,
    hasOverlap: overlappingIds.has(block.id),
    layoutColumn: layout?.column ?? 0,
    layoutTotalColumns: layout?.totalColumns ?? 1,
  };
  return previous && sameState(previous, state) ? previous : state;
}
