import { describe, expect, test } from 'vitest';
import { parseTime } from '$core/timeUtils';
import { CreateGesture, type NewBlockRequest } from './createGesture';
import type { Outline } from './gestures';
import type { AdaptivePreview } from './trackLayers';
import { BOARD } from './testing/boardConfig';

// On the board a minute m lies at (m - 720) * 4 / 3 px.
const DEFAULT_DURATION = 60;

/** A pointer step to a clientY, or Escape. */
type Action = number | 'escape';

interface Run {
  outlines: (Outline | null)[];
  outlineTracks: (string | null)[];
  request: NewBlockRequest | null;
}

/** A create pressed at clientY 400 on the minute, and what its steps and release answered. */
function run(minute: string, preview: AdaptivePreview | null, actions: Action[]): Run {
  const create = new CreateGesture();
  create.press('t', 400, parseTime(minute), preview, BOARD);
  const outlines: Run['outlines'] = [];
  const outlineTracks: Run['outlineTracks'] = [];
  for (const action of actions) {
    if (action === 'escape') create.cancel();
    else outlines.push(create.step(action, BOARD));
    outlineTracks.push(create.outlineTrack);
  }
  return { outlines, outlineTracks, request: create.release(BOARD, DEFAULT_DURATION) };
}

const request = (start: string, duration: number) => ({
  trackId: 't',
  startMinutes: parseTime(start),
  duration,
});

describe('a create from press to release', () => {
  test.each<[string, string, AdaptivePreview | null, Action[], Run]>([
    [
      'a sweep 100 px down from 14:00',
      '14:00',
      null,
      [404, 500],
      {
        outlines: [null, { top: 160, height: 100 }],
        outlineTracks: [null, 't'],
        request: request('14:00', 75),
      },
    ],
    [
      'a sweep 60 px up from 14:00',
      '14:00',
      null,
      [340],
      { outlines: [{ top: 100, height: 60 }], outlineTracks: ['t'], request: request('13:15', 45) },
    ],
    [
      'a sweep of exactly 5 px asks for one step',
      '14:00',
      null,
      [405],
      { outlines: [{ top: 160, height: 20 }], outlineTracks: ['t'], request: request('14:00', 15) },
    ],
    [
      'a sweep past the board end stops at 24:00',
      '23:00',
      null,
      [600],
      { outlines: [{ top: 880, height: 80 }], outlineTracks: ['t'], request: request('23:00', 60) },
    ],
    [
      'a sweep from a minute off the step starts on the step',
      '14:07',
      null,
      [500],
      {
        outlines: [{ top: 160, height: 100 }],
        outlineTracks: ['t'],
        request: request('14:00', 75),
      },
    ],
    [
      'a click without a preview at 23:45 ends at the board end',
      '23:45',
      null,
      [],
      { outlines: [], outlineTracks: [], request: request('23:00', 60) },
    ],
    [
      'a click without a preview at 12:15 starts at the board start',
      '12:15',
      null,
      [403],
      { outlines: [null], outlineTracks: [null], request: request('12:00', 60) },
    ],
    [
      'a click where the track showed a preview asks for the preview',
      '13:20',
      { start: parseTime('13:00') + 2, duration: 40 },
      [],
      { outlines: [], outlineTracks: [], request: request('13:00', 40) },
    ],
    [
      'Escape asks for nothing, and nothing after it counts',
      '14:00',
      null,
      [500, 'escape', 600],
      {
        outlines: [{ top: 160, height: 100 }, null],
        outlineTracks: ['t', null, null],
        request: null,
      },
    ],
  ])('%s', (_, minute, preview, actions, expected) => {
    expect(run(minute, preview, actions)).toEqual(expected);
  });

  test('runs from the press to the release', () => {
    const create = new CreateGesture();
    expect([create.isCreating, create.release(BOARD, 60)]).toEqual([false, null]);
    create.press('t', 0, 800, null, BOARD);
    expect(create.isCreating).toBe(true);
    create.release(BOARD, 60);
    expect([create.isCreating, create.step(50, BOARD)]).toEqual([false, null]);
  });
});
