// Seeded timetable documents for the board benchmark, shaped like the core benchmark's: five
// days, each holding `blocksPerDay` blocks in tracks of 50, 15 to 120 minutes long, end to end
// from 08:00 with about one in twenty starting 15 minutes before its neighbour ends. The board
// window opens two hours before the first block, so every track has free space for the hover
// preview, and closes after the last one.

export const BLOCKS_PER_TRACK = 50;
export const DAYS = ['Day 1', 'Day 2', 'Day 3', 'Day 4', 'Day 5'];
export const FIRST_BLOCK_MINUTES = 8 * 60;
export const BOARD_START_HOUR = 6;
export const PIXELS_PER_HOUR = 80;

/** Numbers in [0, 1) from a seed (mulberry32), so every run sees the same documents. */
export function seededRandom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** An id shaped like the program's own (a version 4 UUID), drawn from `random`. */
function seededId(random) {
  const hex = () => Math.floor(random() * 16).toString(16);
  const part = (length) => Array.from({ length }, hex).join('');
  return `${part(8)}-${part(4)}-4${part(3)}-${'89ab'[Math.floor(random() * 4)]}${part(3)}-${part(12)}`;
}

const pick = (random, items) => items[Math.floor(random() * items.length)];

function shuffle(random, items) {
  for (let i = items.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [items[i], items[j]] = [items[j], items[i]];
  }
  return items;
}

/** The document (as written to a file) with `blocksPerDay` blocks on each of its days. */
export function boardDocument(blocksPerDay, seed = 1) {
  const random = seededRandom(seed);
  const trackCount = Math.ceil(blocksPerDay / BLOCKS_PER_TRACK);
  const tracks = Array.from({ length: trackCount }, (_, order) => ({
    id: seededId(random),
    name: `Stage ${order + 1}`,
    order,
  }));
  const blocks = [];
  let latestEnd = FIRST_BLOCK_MINUTES;
  for (const day of DAYS) {
    const dayBlocks = [];
    for (const track of tracks) {
      let end = FIRST_BLOCK_MINUTES;
      for (let i = 0; i < BLOCKS_PER_TRACK && dayBlocks.length < blocksPerDay; i++) {
        const start = i > 0 && random() < 0.05 ? end - 15 : end;
        end = start + 15 * (1 + Math.floor(random() * 8));
        dayBlocks.push({
          id: seededId(random),
          trackId: track.id,
          title: `Session ${i + 1}`,
          startMinutes: start,
          endMinutes: end,
          status: pick(random, ['planned', 'warning', 'confirmed']),
          meta: `Speaker ${Math.floor(random() * 1000)}`,
          day,
        });
      }
      latestEnd = Math.max(latestEnd, end);
    }
    blocks.push(...shuffle(random, dayBlocks));
  }
  return {
    version: 1,
    config: {
      startHour: BOARD_START_HOUR,
      endHour: Math.ceil(latestEnd / 60) + 1,
      timeResolution: 15,
      pixelsPerHour: PIXELS_PER_HOUR,
    },
    tracks,
    blocks,
    days: [...DAYS],
    currentDay: DAYS[0],
  };
}

/** A document of one track and one block, opened between the measured opens. */
export function smallDocument() {
  return {
    version: 1,
    config: {
      startHour: 12,
      endHour: 24,
      timeResolution: 15,
      pixelsPerHour: PIXELS_PER_HOUR,
    },
    tracks: [{ id: 'small-track', name: 'Stage 1', order: 0 }],
    blocks: [
      {
        id: 'small-block',
        trackId: 'small-track',
        title: 'Session 1',
        startMinutes: 780,
        endMinutes: 840,
        day: DAYS[0],
      },
    ],
    days: [DAYS[0]],
    currentDay: DAYS[0],
  };
}

/**
 * The document of `boardDocument(blocksPerDay)` with the first day's blocks all in its middle
 * track at one time: starts a quarter of an hour apart within an hour, lengths of one to one and
 * a half hours, so that every block overlaps every other at 10:45.
 */
export function pileDocument(blocksPerDay, seed = 1) {
  const document = boardDocument(blocksPerDay, seed);
  const middle = document.tracks[document.tracks.length >> 1].id;
  let i = 0;
  const blocks = document.blocks.map((block) => {
    if (block.day !== document.currentDay) return block;
    const startMinutes = 600 + 15 * (i % 4);
    const endMinutes = startMinutes + 60 + 15 * (i++ % 3);
    return { ...block, trackId: middle, startMinutes, endMinutes };
  });
  return { ...document, blocks };
}
