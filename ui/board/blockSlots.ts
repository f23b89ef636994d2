// Which element of a track's area draws which block. While a track's list changes block by
// block, each block keeps its element by its id: an edited block stays the element it was, and
// one that moves aside for a neighbour slides there by its transition. A list of other blocks
// altogether (another day, another document) takes over the elements already drawn, one for one
// in order, and each is handed its new block: on a board of thousands of blocks, ending every
// block's element and making a new one was most of the cost of switching the day.
//
// A document written by hand can hold two blocks with one id; each keeps its own element by the
// id and how many blocks before it have that id.

import type { Block } from '$core/timetableTypes';

/** The key of a block's element in the area; unique within a list. */
export type SlotKey = number;

export interface BlockSlots {
  readonly blocks: readonly Block[];
  readonly keys: readonly SlotKey[];
  /** The key of the first block with each id. */
  readonly byId: ReadonlyMap<string, SlotKey>;
  /** The keys of the later blocks with an id already seen, in order. */
  readonly repeats: ReadonlyMap<string, readonly SlotKey[]>;
}

let lastKey = 0;

/**
 * The slots of `blocks`, drawn where `drawn` was. A block that `drawn` held keeps its key; when
 * the list holds none of the drawn blocks, the block at an index takes over the key at that
 * index if `takesOver(block, drawnBlock, index)` agrees. Every other block gets a new key.
 */
export function assignSlots(
  blocks: readonly Block[],
  drawn: BlockSlots | null,
  takesOver: (block: Block, drawnBlock: Block, index: number) => boolean,
): BlockSlots {
  const sharesABlock = drawn !== null && blocks.some((block) => drawn.byId.has(block.id));
  const byId = new Map<string, SlotKey>();
  const repeats = new Map<string, SlotKey[]>();
  const keys = blocks.map((block, index) => {
    const later = byId.has(block.id) ? (repeats.get(block.id) ?? []) : null;
    let key: SlotKey | undefined;
    if (sharesABlock) {
      key = later ? drawn.repeats.get(block.id)?.[later.length] : drawn.byId.get(block.id);
    } else if (
      drawn &&
      index < drawn.keys.length &&
      takesOver(block, drawn.blocks[index]!, index)
    ) {
      key = drawn.keys[index];
    }
    key ??= ++lastKey;
    if (later) {
      later.push(key);
      repeats.set(block.id, later);
    } else {
      byId.set(block.id, key);
    }
    return key;
  });
  return { blocks, keys, byId, repeats };
}
