// A track's blocks are drawn keyed by their ids. A document written by hand can hold two blocks
// with one id, and a keyed list refuses equal keys, so a repeated id is keyed by its position.

/** The key of each block: its id, or for a later block with an id seen before, its index. */
export function blockKeys(blocks: readonly { readonly id: string }[]): (string | number)[] {
  const seen = new Set<string>();
  return blocks.map((block, index) => {
    if (seen.has(block.id)) return index;
    seen.add(block.id);
    return block.id;
  });
}
