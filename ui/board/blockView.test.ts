import { describe, expect, test } from 'vitest';
import { durationToPixels } from '$core/timeUtils';
import {
  DRAWN_TEXT_LIMIT,
  blockLines,
  blockTimeText,
  columnPlacement,
  drawnText,
  sizeClass,
  statusColor,
  UNKNOWN_STATUS_COLOR,
} from './blockView';

const config = { startHour: 12, endHour: 24, timeResolution: 15, pixelsPerHour: 80 };

describe('sizeClass', () => {
  test.each([
    [24, 'tiny'],
    [25, 'small'],
    [39, 'small'],
    [40, 'compact'],
    [59, 'compact'],
    [60, 'normal'],
  ])('%i px is %s', (height, size) => {
    expect(sizeClass(height)).toBe(size);
  });

  test.each([
    [15, 'tiny'],
    [20, 'small'],
    [30, 'compact'],
    [45, 'normal'],
  ])('a %i-minute block at 80 px per hour is %s', (minutes, size) => {
    expect(sizeClass(durationToPixels(720, 720 + minutes, config))).toBe(size);
  });
});

describe('columnPlacement', () => {
  test.each([
    [0, 1, 'left: 4px; right: 4px'],
    [3, 1, 'left: 4px; right: 4px'],
    [0, 0, 'left: 4px; right: 4px'],
    [0, 2, 'left: calc(4px + 0%); width: calc(49% - 4px)'],
    [1, 2, 'left: calc(4px + 51%); width: calc(49% - 4px)'],
    [0, 3, `left: calc(4px + 0%); width: calc(32% - ${8 / 3}px)`],
    [1, 3, `left: calc(4px + 34%); width: calc(32% - ${8 / 3}px)`],
    [2, 3, `left: calc(4px + 68%); width: calc(32% - ${8 / 3}px)`],
    [3, 4, 'left: calc(4px + 76.5%); width: calc(23.5% - 2px)'],
  ])('column %i of %i: %s', (column, total, style) => {
    expect(columnPlacement(column, total)).toBe(style);
  });
});

describe('statusColor', () => {
  test.each([
    [undefined, false, 'var(--kw-color-yellow, #ffcc00)'],
    ['', false, 'var(--kw-color-yellow, #ffcc00)'],
    ['planned', false, 'var(--kw-color-yellow, #ffcc00)'],
    ['warning', false, '#ff9500'],
    ['confirmed', false, '#00cc66'],
    ['conflict', false, '#ff4444'],
    ['confirmed', true, '#ff4444'],
    [undefined, true, '#ff4444'],
    ['tentative', false, UNKNOWN_STATUS_COLOR],
    ['constructor', false, UNKNOWN_STATUS_COLOR],
    ['tentative', true, '#ff4444'],
  ])('status %o, overlapping %o: %s', (status, overlap, color) => {
    expect(statusColor(status, overlap)).toBe(color);
  });
});

test('the time line spans the block', () => {
  expect(blockTimeText({ startMinutes: 540, endMinutes: 630 })).toBe('09:00 - 10:30');
  expect(blockTimeText({ startMinutes: 1410, endMinutes: 1530 })).toBe('23:30 - 01:30');
});

describe('drawnText', () => {
  test.each([
    ['a short text', 'Doors', 'Doors'],
    ['a text of the limit', 'x'.repeat(DRAWN_TEXT_LIMIT), 'x'.repeat(DRAWN_TEXT_LIMIT)],
    ['a longer text', 'y'.repeat(DRAWN_TEXT_LIMIT + 1), `${'y'.repeat(DRAWN_TEXT_LIMIT)}…`],
    [
      'a pair cut at the limit',
      `${'z'.repeat(DRAWN_TEXT_LIMIT - 1)}🎵🎵`,
      `${'z'.repeat(DRAWN_TEXT_LIMIT - 1)}…`,
    ],
  ])('%s', (_, text, drawn) => {
    expect(drawnText(text)).toBe(drawn);
  });
});

describe('blockLines', () => {
  const block = { title: 'Doors', startMinutes: 540, endMinutes: 630, meta: 'bring cables' };
  const huge = 'é'.repeat(20 * 1024 * 1024);

  test('a normal block draws its title, its times and its meta', () => {
    expect(blockLines('normal', block)).toEqual([
      { className: 'block-title', text: 'Doors' },
      { className: 'block-time', text: '09:00 - 10:30' },
      { className: 'block-meta', text: 'bring cables' },
    ]);
  });

  test.each(['small', 'compact', 'normal'] as const)(
    'a %s block draws no more of a 20 MB title and meta than a line shows',
    (size) => {
      const lines = blockLines(size, { ...block, title: huge, meta: huge });
      for (const line of lines) expect(line.text.length).toBeLessThanOrEqual(DRAWN_TEXT_LIMIT + 1);
      expect(lines[0]?.text).toBe(`${'é'.repeat(DRAWN_TEXT_LIMIT)}…`);
    },
  );
});
