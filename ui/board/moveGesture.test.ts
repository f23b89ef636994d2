import { describe, expect, test } from 'vitest';
import { parseTime } from '$core/timeUtils';
import type { TimedBlock } from '$core/timetableTypes';
import type { BlockUpdate, Outline } from './gestures';
import { MoveGesture } from './moveGesture';
import { BOARD } from './testing/boardConfig';

// On the board a minute m lies at (m - 720) * 4 / 3 px.

function block(start: string, end: string, trackId = 'a'): TimedBlock {
  return { id: 'x', trackId, startMinutes: parseTime(start), endMinutes: parseTime(end) };
}

/** A pointer step to a clientY, the pointer entering a track, or Escape. */
type Action = number | { enter: string } | 'escape';

/** What each action answered, the track showing the outline after it, and the release. */
interface Run {
  answers: (Outline | boolean | null)[];
  outlineTracks: (string | null)[];
  release: BlockUpdate | null;
}

function run(pressed: TimedBlock, pressY: number, actions: Action[]): Run {
  const move = new MoveGesture();
  move.press(pressed, pressY, BOARD);
  const answers: Run['answers'] = [];
  const outlineTracks: Run['outlineTracks'] = [];
  for (const action of actions) {
    if (action === 'escape') answers.push(move.cancel());
    else if (typeof action === 'number') answers.push(move.step(action, BOARD));
    else answers.push(move.enter(action.enter));
    outlineTracks.push(move.outlineTrack);
  }
  return { answers, outlineTracks, release: move.release(BOARD) };
}

const moved = (startMinutes: string, endMinutes: string, trackId = 'a') => ({
  blockId: 'x',
  patch: { startMinutes: parseTime(startMinutes), endMinutes: parseTime(endMinutes), trackId },
});

describe('a move from press to release', () => {
  test.each<[string, TimedBlock, Action[], Run]>([
    [
      'within 4 px reports nothing',
      block('13:00', '14:00'),
      [104, 96],
      { answers: [null, null], outlineTracks: [null, null], release: null },
    ],
    [
      '37 px down: 27.75 minutes round to 30',
      block('13:00', '14:00'),
      [104, 137],
      {
        answers: [null, { top: 120, height: 80 }],
        outlineTracks: [null, 'a'],
        release: moved('13:30', '14:30'),
      },
    ],
    [
      'up by 200 px: the start is held at the board start',
      block('12:00', '13:00'),
      [-100],
      {
        answers: [{ top: 0, height: 80 }],
        outlineTracks: ['a'],
        release: moved('12:00', '13:00'),
      },
    ],
    [
      'down by 120 px: the end is held at the board end, the length kept',
      block('22:00', '23:30'),
      [220],
      {
        answers: [{ top: 840, height: 120 }],
        outlineTracks: ['a'],
        release: moved('22:30', '24:00'),
      },
    ],
    [
      'down and back again: one update with the times it had',
      block('13:00', '14:00'),
      [160, 100],
      {
        answers: [
          { top: 140, height: 80 },
          { top: 80, height: 80 },
        ],
        outlineTracks: ['a', 'a'],
        release: moved('13:00', '14:00'),
      },
    ],
    [
      'into another track, entered before the threshold',
      block('13:00', '14:00'),
      [{ enter: 'b' }, 102, 60],
      {
        answers: [true, null, { top: 40, height: 80 }],
        outlineTracks: [null, null, 'b'],
        release: moved('12:30', '13:30', 'b'),
      },
    ],
    [
      'sideways into another track within 4 px stays in its own track',
      block('13:00', '14:00'),
      [{ enter: 'b' }, 103],
      { answers: [true, null], outlineTracks: [null, null], release: null },
    ],
    [
      'Escape past the threshold: nothing after it counts',
      block('13:00', '14:00'),
      [160, 'escape', 200, { enter: 'b' }],
      {
        answers: [{ top: 140, height: 80 }, true, null, false],
        outlineTracks: ['a', null, null, null],
        release: null,
      },
    ],
  ])('%s', (_, pressed, actions, expected) => {
    expect(run(pressed, 100, actions)).toEqual(expected);
  });

  test('the block is held from the press, and its own place is the outline until a step', () => {
    const move = new MoveGesture();
    expect([move.isDragging, move.blockId, move.hasMoved]).toEqual([false, null, false]);
    move.press(block('13:00', '14:00'), 100, BOARD);
    expect([move.isDragging, move.blockId, move.hasMoved]).toEqual([true, 'x', false]);
    expect(move.outline).toEqual({ top: 80, height: 80 });
    move.step(110, BOARD);
    expect(move.hasMoved).toBe(true);
    expect(move.cancel()).toBe(true);
    expect([move.isDragging, move.blockId, move.cancel()]).toEqual([false, null, false]);
  });
});
