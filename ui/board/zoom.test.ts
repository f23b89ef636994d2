import { beforeEach, describe, expect, test } from 'vitest';
import { getConfig, updateConfig } from '$core/timetableStore.svelte';
import { wheelZoom, zoomByWheel, zoomTo } from './zoom';

beforeEach(() => updateConfig({ pixelsPerHour: 80 }));

describe('zoomTo', () => {
  test.each([
    [100, 100],
    [39, 40],
    [-20, 40],
    [201, 200],
    [300, 200],
  ])('%d is written as %d', (value, written) => {
    zoomTo(value);
    expect(getConfig().pixelsPerHour).toBe(written);
  });
});

describe('wheelZoom', () => {
  test.each([
    [80, 1, 60],
    [80, -1, 100],
    [80, 0, 100], // a sideways turn zooms in
    [75, 3, 55],
    [75, -3, 95],
    [300, 1, 200],
    [300, -1, 200],
    [40, 1, 40],
    [190, -1, 200],
  ])('from %d with deltaY %d gives %d', (from, deltaY, to) => {
    expect(wheelZoom(from, deltaY)).toBe(to);
  });
});

describe('zoomByWheel', () => {
  test('zooms only with Ctrl held', () => {
    expect(zoomByWheel({ ctrlKey: false, deltaY: -1 })).toBe(false);
    expect(getConfig().pixelsPerHour).toBe(80);
    expect(zoomByWheel({ ctrlKey: true, deltaY: -1 })).toBe(true);
    expect(getConfig().pixelsPerHour).toBe(100);
  });
});
