import { describe, expect, test } from 'vitest';
import { parseTime } from '$core/timeUtils';
import {
  clickRequest,
  movedSpan,
  outlineOf,
  passedThreshold,
  releasedSpan,
  resizePatch,
  sweepMinute,
  sweepOutline,
  sweepRequest,
  travelMinutes,
} from './gestures';
import type { ResizeHandle } from './trackLayers';
import { BOARD } from './testing/boardConfig';

/** A span from two clock texts: span('13:00', '14:00'). */
function span(start: string, end: string) {
  return { startMinutes: parseTime(start), endMinutes: parseTime(end) };
}

describe('threshold', () => {
  test.each([
    [100, 104, false],
    [100, 105, true],
    [100, 95, true],
    [100, 96, false],
  ])('press at %d, pointer at %d: moved %s', (startY, clientY, moved) => {
    expect(passedThreshold(startY, clientY)).toBe(moved);
  });
});

describe('move', () => {
  test.each([
    ['13:00', '14:00', 37, '13:30', '14:30'],
    ['12:00', '13:00', -200, '12:00', '13:00'],
    ['22:00', '23:30', 120, '22:30', '24:00'],
    ['13:00', '14:00', 0, '13:00', '14:00'],
    // Exactly half a step up rounds towards positive infinity: no movement.
    ['13:00', '14:00', -10, '13:00', '14:00'],
    ['13:00', '14:00', -11, '12:45', '13:45'],
  ])('%s–%s dragged by %d px lands at %s–%s', (start, end, dy, toStart, toEnd) => {
    const press = span(start, end);
    const moved = movedSpan(press, travelMinutes(dy, BOARD), BOARD);
    expect(moved).toEqual(span(toStart, toEnd));
    expect(releasedSpan(press, outlineOf(moved, BOARD).top, BOARD)).toEqual(span(toStart, toEnd));
  });

  test.each([
    ['a step', { timeResolution: 0 }],
    ['a scale', { pixelsPerHour: 0 }],
  ])('with %s of zero a block does not move', (_, broken) => {
    const config = { ...BOARD, ...broken };
    const press = span('13:00', '14:00');
    const moved = movedSpan(press, travelMinutes(37, config), config);
    expect(moved).toEqual(press);
    expect(releasedSpan(press, outlineOf(moved, config).top, config)).toEqual(press);
    expect(resizePatch('top', press, travelMinutes(37, config), config)).toEqual({
      startMinutes: press.startMinutes,
    });
  });

  test('the outline of 13:30–14:30 from 12:00 at 80 px per hour', () => {
    expect(outlineOf(span('13:30', '14:30'), BOARD)).toEqual({ top: 120, height: 80 });
  });

  test('a block off the step keeps its offset from the step', () => {
    const press = { startMinutes: 787, endMinutes: 847 };
    expect(movedSpan(press, travelMinutes(37, BOARD), BOARD)).toEqual({
      startMinutes: 817,
      endMinutes: 877,
    });
  });

  test('the release rounds to whole minutes', () => {
    const config = { ...BOARD, pixelsPerHour: 70, timeResolution: 5 };
    const press = span('13:00', '14:00');
    const moved = movedSpan(press, travelMinutes(13, config), config);
    const released = releasedSpan(press, outlineOf(moved, config).top, config);
    expect(released).toEqual(span('13:10', '14:10'));
  });
});

describe('resize', () => {
  test.each<[string, string, ResizeHandle, number, object | null]>([
    ['12:00', '13:00', 'bottom', -200, { endMinutes: parseTime('12:15') }],
    ['12:00', '13:00', 'top', 200, { startMinutes: parseTime('12:45') }],
    ['12:00', '13:00', 'bottom', 37, { endMinutes: parseTime('13:30') }],
    ['12:00', '13:00', 'top', -37, { startMinutes: parseTime('12:00') }],
    ['23:00', '23:30', 'bottom', 200, { endMinutes: parseTime('24:00') }],
    ['12:00', '13:00', 'bottom', 2, { endMinutes: parseTime('13:00') }],
    // Against the window's end a block cannot keep a step: nothing is written.
    ['23:50', '24:00', 'bottom', -200, null],
  ])('%s–%s by its %s edge, %d px → %o', (start, end, handle, dy, patch) => {
    expect(resizePatch(handle, span(start, end), travelMinutes(dy, BOARD), BOARD)).toEqual(patch);
  });

  // The clamp never carries an edge across to the window against the pointer: the edge waits
  // until the pointer has brought it into the window.
  test.each<[string, string, ResizeHandle, number, object | null]>([
    ['22:00', '23:00', 'bottom', 0, null],
    ['22:00', '23:00', 'bottom', -200, null],
    ['22:00', '23:00', 'bottom', 200, null],
    ['22:00', '23:00', 'top', 0, null],
    ['22:00', '23:00', 'top', 20, null],
    ['22:00', '23:00', 'top', -80, null],
    ['22:00', '23:00', 'top', -240, { startMinutes: parseTime('19:00') }],
    ['19:00', '21:00', 'bottom', 20, null],
    ['19:00', '21:00', 'bottom', -20, null],
    ['19:00', '21:00', 'bottom', -80, { endMinutes: parseTime('20:00') }],
    ['19:00', '21:00', 'top', 200, { startMinutes: parseTime('20:00') }],
  ])(
    '%s–%s reaching past a window of 12 to 20, %s edge by %d px → %o',
    (start, end, handle, dy, patch) => {
      const shortened = { ...BOARD, endHour: 20 };
      const press = span(start, end);
      expect(resizePatch(handle, press, travelMinutes(dy, shortened), shortened)).toEqual(patch);
    },
  );
});

describe('create', () => {
  test.each([
    ['14:00', 100, '14:00', 75],
    ['14:00', -60, '13:15', 45],
    ['14:00', 5, '14:00', 15],
    ['23:00', 200, '23:00', 60],
    ['12:30', -200, '12:00', 30],
  ])('a sweep from %s by %d px asks for %s with %d minutes', (anchor, dy, start, duration) => {
    const from = parseTime(anchor);
    const current = sweepMinute(from, dy, BOARD);
    expect(sweepRequest(from, current, BOARD.timeResolution)).toEqual({
      startMinutes: parseTime(start),
      duration,
    });
  });

  test.each([
    ['14:00', 100, 160, 100],
    ['14:00', -60, 100, 60],
    ['14:00', 5, 160, 20],
  ])('a sweep from %s by %d px is outlined at %d px, %d px high', (anchor, dy, top, height) => {
    const from = parseTime(anchor);
    expect(sweepOutline(from, sweepMinute(from, dy, BOARD), BOARD)).toEqual({ top, height });
  });

  test.each([
    ['23:45', null, 60, '23:00', 60],
    ['12:15', null, 60, '12:00', 60],
    ['14:00', null, 60, '13:30', 60],
    ['14:00', null, 45, '13:45', 45],
    ['14:00', { start: parseTime('13:40'), duration: 40 }, 60, '13:45', 40],
    ['14:00', { start: parseTime('13:00'), duration: 37 }, 60, '13:00', 37],
  ])(
    'a click at %s with preview %o, default %d, asks for %s with %d',
    (at, preview, d, start, duration) => {
      expect(clickRequest(parseTime(at), preview, d, BOARD)).toEqual({
        startMinutes: parseTime(start),
        duration,
      });
    },
  );
});
