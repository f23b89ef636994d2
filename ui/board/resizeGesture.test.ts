import { describe, expect, test } from 'vitest';
import { parseTime } from '$core/timeUtils';
import type { TimedBlock } from '$core/timetableTypes';
import type { BlockUpdate } from './gestures';
import { ResizeGesture } from './resizeGesture';
import type { ResizeHandle } from './trackLayers';
import { BOARD } from './testing/boardConfig';

function block(start: string, end: string): TimedBlock {
  return { id: 'x', trackId: 'a', startMinutes: parseTime(start), endMinutes: parseTime(end) };
}

/** A pointer step to a clientY, the block going from its track, or the end of the resize. */
type Action = number | 'gone' | 'end';

/** What each action of a resize pressed at clientY 100 answered (`end` and `gone` nothing). */
function run(
  pressed: TimedBlock,
  handle: ResizeHandle,
  actions: Action[],
  config = BOARD,
): (BlockUpdate | null)[] {
  const resize = new ResizeGesture();
  let list: readonly TimedBlock[] = [pressed];
  const blocksOf = (trackId: string) => (trackId === pressed.trackId ? list : []);
  resize.press(pressed, handle, 100);
  const answers: (BlockUpdate | null)[] = [];
  for (const action of actions) {
    if (action === 'gone') list = [];
    else if (action === 'end') resize.end();
    else answers.push(resize.step(action, config, blocksOf));
  }
  return answers;
}

const end = (time: string) => ({ blockId: 'x', patch: { endMinutes: parseTime(time) } });
const start = (time: string) => ({ blockId: 'x', patch: { startMinutes: parseTime(time) } });

describe('a resize from press to end', () => {
  test.each<[string, TimedBlock, ResizeHandle, Action[], (BlockUpdate | null)[]]>([
    [
      'every step writes, measured from the press, also when nothing changed',
      block('13:00', '14:00'),
      'bottom',
      [140, 120, 100, -500],
      [end('14:30'), end('14:15'), end('14:00'), end('13:15')],
    ],
    [
      'the bottom edge 200 px up stops a step after the start',
      block('12:00', '13:00'),
      'bottom',
      [-100],
      [end('12:15')],
    ],
    [
      'the top edge 200 px down stops a step before the end',
      block('12:00', '13:00'),
      'top',
      [300],
      [start('12:45')],
    ],
    [
      'the top edge up is held at the board start',
      block('12:30', '13:00'),
      'top',
      [-100],
      [start('12:00')],
    ],
    [
      'a block that went from its track is written no more',
      block('13:00', '14:00'),
      'bottom',
      [120, 'gone', 140],
      [end('14:15'), null],
    ],
    [
      'after the end no step writes',
      block('13:00', '14:00'),
      'top',
      [120, 'end', 140],
      [start('13:15'), null],
    ],
  ])('%s', (_, pressed, handle, actions, expected) => {
    expect(run(pressed, handle, actions)).toEqual(expected);
  });

  test('a block outside the window is not written', () => {
    const shortened = { ...BOARD, endHour: 20 };
    expect(run(block('22:00', '23:00'), 'bottom', [110, -100, 300], shortened)).toEqual([
      null,
      null,
      null,
    ]);
  });

  test('the resized block and its track are known from the press to the end', () => {
    const resize = new ResizeGesture();
    expect([resize.isResizing, resize.blockId, resize.trackId]).toEqual([false, null, null]);
    resize.press(block('13:00', '14:00'), 'top', 100);
    expect([resize.isResizing, resize.blockId, resize.trackId]).toEqual([true, 'x', 'a']);
    resize.end();
    expect([resize.isResizing, resize.blockId, resize.trackId]).toEqual([false, null, null]);
  });
});
