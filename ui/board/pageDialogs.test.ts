import { describe, expect, test } from 'vitest';
import {
  dayRenameRefused,
  newDayNameRefused,
  proposedDayName,
  trackNameRefused,
} from './pageDialogs';

describe('proposedDayName', () => {
  test.each([
    [['Day 1'], 'Day 2'],
    [['Day 1', 'Day 3'], 'Day 3'],
    [['Fri', 'Sat', 'Sun'], 'Day 4'],
  ])('with %j proposes %s', (days, name) => {
    expect(proposedDayName(days)).toBe(name);
  });
});

test.each([
  ['Main Stage', false],
  ['  Main Stage  ', false],
  ['   ', true],
  ['', true],
])('trackNameRefused(%j) is %s', (name, refused) => {
  expect(trackNameRefused(name)).toBe(refused);
});

describe('day names', () => {
  const days = ['Day 1', 'Day 3'];

  test.each([
    ['Day 2', false],
    [' Day 2 ', false],
    ['Day 3', true],
    [' Day 1', true],
    ['\t', true],
  ])('"Add Day" with %j refused: %s', (name, refused) => {
    expect(newDayNameRefused(name, days)).toBe(refused);
  });

  test.each([
    ['Opening', false],
    [' Day 1 ', true],
    ['Day 3', true],
    ['', true],
    ['day 1', false],
  ])('"Rename Day" of Day 1 to %j refused: %s', (name, refused) => {
    expect(dayRenameRefused(name, 'Day 1', days)).toBe(refused);
  });
});
