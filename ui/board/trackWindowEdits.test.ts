import { describe, expect, test } from 'vitest';
import { MAX_END_HOUR } from '$core/timeUtils';
import { durationEdits, leadingInteger, startHourEdits } from './trackWindowEdits';

const noon = { startHour: 12, endHour: 24 };

test.each([
  ['12.5', 12],
  ['1e3', 1],
  ['9', 9],
  ['-1', -1],
  ['', NaN],
  ['abc', NaN],
])('the leading integer of %o is %d', (text, value) => {
  expect(leadingInteger(text)).toBe(value);
});

describe('startHourEdits', () => {
  test.each([
    ['9', [9, 21]],
    ['12.5', [12, 24]],
    ['0', [0, 12]],
    ['50', [50, 62]],
    [String(MAX_END_HOUR - 12), [MAX_END_HOUR - 12, MAX_END_HOUR]],
  ])('%o moves the window and keeps its length', (text, [start, end]) => {
    expect(startHourEdits(text, noon)).toEqual([
      { key: 'startHour', value: start },
      { key: 'endHour', value: end },
    ]);
  });

  test.each(['', 'abc', '-1', String(MAX_END_HOUR - 11), '1000000'])(
    '%o writes nothing',
    (text) => {
      expect(startHourEdits(text, noon)).toEqual([]);
    },
  );
});

describe('durationEdits', () => {
  test.each([
    ['6', { startHour: 9, endHour: 21 }, 15],
    ['1', noon, 13],
    ['30', noon, 42],
    [String(MAX_END_HOUR - 12), noon, MAX_END_HOUR],
  ])('%o with %o ends the window at %i', (text, window, end) => {
    expect(durationEdits(text, window)).toEqual([{ key: 'endHour', value: end }]);
  });

  test.each(['', '0', '-3', 'x', String(MAX_END_HOUR - 11)])('%o writes nothing', (text) => {
    expect(durationEdits(text, noon)).toEqual([]);
  });
});
