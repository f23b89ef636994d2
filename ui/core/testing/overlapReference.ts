// Plain pairwise versions of the overlap search and the column layout, and the whole-document
// serialisation for unsaved changes, written as directly as possible. The differential test
// holds the fast versions in timeUtils and the store to these; the benchmark measures against
// them. Nothing in the program uses this module.

import type {
  Block,
  BlockLayout,
  BlockPatch,
  DocumentState,
  OverlapRegion,
  TimedBlock,
} from '../timetableTypes';

function groupByTrack<T extends TimedBlock>(blocks: readonly T[]): T[][] {
  const groups = new Map<string, T[]>();
  for (const block of blocks) {
    const group = groups.get(block.trackId) ?? [];
    group.push(block);
    groups.set(block.trackId, group);
  }
  return [...groups.values()];
}

export function findOverlapsReference(blocks: readonly TimedBlock[]): OverlapRegion[] {
  const regions: OverlapRegion[] = [];
  for (const group of groupByTrack(blocks)) {
    const sorted = [...group].sort((a, b) => a.startMinutes - b.startMinutes);
    for (let i = 0; i < sorted.length; i++) {
      for (let j = i + 1; j < sorted.length; j++) {
        const a = sorted[i] as TimedBlock;
        const b = sorted[j] as TimedBlock;
        if (!(a.endMinutes > b.startMinutes && b.endMinutes > a.startMinutes)) continue;
        const start = Math.max(a.startMinutes, b.startMinutes);
        const end = Math.min(a.endMinutes, b.endMinutes);
        const existing = regions.find(
          (r) => r.trackId === a.trackId && r.startMinutes === start && r.endMinutes === end,
        );
        if (existing) {
          if (!existing.blockIds.includes(a.id)) existing.blockIds.push(a.id);
          if (!existing.blockIds.includes(b.id)) existing.blockIds.push(b.id);
        } else {
          regions.push({
            trackId: a.trackId,
            startMinutes: start,
            endMinutes: end,
            blockIds: [a.id, b.id],
          });
        }
      }
    }
  }
  return regions;
}

export function calculateBlockLayoutsReference(
  blocks: readonly TimedBlock[],
): Map<string, BlockLayout> {
  const layouts = new Map<string, BlockLayout>();
  const layoutOf = (block: TimedBlock) => layouts.get(block.id) as BlockLayout;
  for (const group of groupByTrack(blocks)) {
    const sorted = [...group].sort(
      (a, b) =>
        a.startMinutes - b.startMinutes ||
        b.endMinutes - b.startMinutes - (a.endMinutes - a.startMinutes),
    );
    const columnEnds: number[] = [];
    for (const block of sorted) {
      let column = columnEnds.findIndex((end) => end <= block.startMinutes);
      if (column < 0) column = columnEnds.length;
      columnEnds[column] = block.endMinutes;
      layouts.set(block.id, { blockId: block.id, column, totalColumns: 1 });
    }
    for (const v of group) {
      const others = group.filter(
        (u) => u.id !== v.id && u.startMinutes < v.endMinutes && u.endMinutes > v.startMinutes,
      );
      if (others.length === 0) continue;
      const g = new Set([v, ...others].map((b) => layoutOf(b).column)).size;
      layoutOf(v).totalColumns = g;
      for (const u of others) {
        if (layoutOf(u).totalColumns < g) layoutOf(u).totalColumns = g;
      }
    }
  }
  return layouts;
}

/** The compact JSON text of the five document parts, the saved-snapshot form. */
export function serialiseDocument(document: DocumentState): string {
  const { config, tracks, blocks, days, currentDay } = document;
  return JSON.stringify({ config, tracks, blocks, days, currentDay });
}

/** `updateBlock` on a plain list: the patch laid over the first block with the id. */
export function updateBlockReference(
  blocks: readonly Block[],
  id: string,
  patch: BlockPatch,
): readonly Block[] {
  const index = blocks.findIndex((b) => b.id === id);
  if (index < 0) return blocks;
  const next: Record<string, unknown> = { ...blocks[index] };
  for (const [key, value] of Object.entries(patch)) {
    if (value === undefined) delete next[key];
    else next[key] = value;
  }
  return blocks.map((b, i) => (i === index ? (next as unknown as Block) : b));
}
