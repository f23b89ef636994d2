import { expect, test } from 'vitest';
import { hoursHolding } from './hoursHolding';
import type { Block } from './timetableTypes';

const DEFAULT_HOURS = { startHour: 12, endHour: 24 };

function blocksAt(...spans: [number, number][]): Block[] {
  return spans.map(([startMinutes, endMinutes], i) => ({
    id: `b${i}`,
    trackId: 't',
    title: 'Block',
    startMinutes,
    endMinutes,
    day: 'Day 1',
  }));
}

test.each([
  ['no blocks', [], DEFAULT_HOURS],
  [
    'blocks inside the hours',
    [
      [720, 780],
      [1380, 1440],
    ],
    DEFAULT_HOURS,
  ],
  ['a block that starts at 09:30', [[570, 600]], { startHour: 9, endHour: 24 }],
  ['a block that ends at 01:00 of the next day', [[1380, 1500]], { startHour: 12, endHour: 25 }],
  ['a block that ends at 01:30 of the next day', [[1380, 1530]], { startHour: 12, endHour: 26 }],
  [
    'blocks on both sides',
    [
      [570, 600],
      [1380, 1530],
    ],
    { startHour: 9, endHour: 26 },
  ],
  ['a block at midnight', [[0, 60]], { startHour: 0, endHour: 24 }],
  ['a block before midnight', [[-30, 60]], { startHour: 0, endHour: 24 }],
] as [string, [number, number][], { startHour: number; endHour: number }][])(
  '%s',
  (_case, spans, hours) => {
    expect(hoursHolding(blocksAt(...spans), DEFAULT_HOURS)).toEqual(hours);
  },
);
