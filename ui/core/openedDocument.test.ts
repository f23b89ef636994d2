import { describe, expect, test } from 'vitest';
import { heldConfig, withHeldHourTracks } from './openedDocument';
import { DEFAULT_CONFIG } from './timetableStore.svelte';
import type { Track } from './timetableTypes';

describe('hours of an opened document', () => {
  test('a configuration with hours, zoom and step in range is handed back as it is', () => {
    const config = { ...DEFAULT_CONFIG, startHour: 0.5, endHour: 168 };
    expect(heldConfig(config)).toBe(config);
  });

  test('tracks whose hours are all in range are the same list of the same records', () => {
    const tracks: Track[] = [
      { id: 'a', name: 'A', order: 0, startHour: 8, endHour: null },
      { id: 'b', name: 'B', order: 1, dayConfigs: { Fri: { startHour: 47, endHour: 71 } } },
      { id: 'c', name: 'C', order: 2, dayConfigs: { Fri: null, Sat: { endHour: 0 } } },
      { id: 'd', name: 'D', dayConfigs: null },
    ];
    expect(withHeldHourTracks(tracks)).toBe(tracks);
  });

  test('a mended track is a new record; its neighbours and its other days are kept', () => {
    const saturday = { startHour: 9, endHour: 17 };
    const kept: Track = { id: 'a', name: 'A', order: 0 };
    const mended: Track = {
      id: 'b',
      name: 'B',
      order: 1,
      dayConfigs: { Fri: { endHour: Infinity }, Sat: saturday },
    };
    const tracks = [kept, mended];
    const held = withHeldHourTracks(tracks);
    expect(held[0]).toBe(kept);
    expect(held[1]?.dayConfigs?.['Fri']).toStrictEqual({ endHour: null });
    expect(held[1]?.dayConfigs?.['Sat']).toBe(saturday);
    expect(tracks[1]).toBe(mended);
    expect(mended.dayConfigs?.['Fri']).toStrictEqual({ endHour: Infinity });
  });

  test('a day named "__proto__" stays a day of its own when its hours are held', () => {
    const [track] = withHeldHourTracks([
      { id: 'a', name: 'A', dayConfigs: JSON.parse('{"__proto__":{"endHour":1e999},"Fri":{}}') },
    ]);
    const days = track?.dayConfigs ?? {};
    expect(Object.keys(days)).toEqual(['__proto__', 'Fri']);
    expect(Object.getOwnPropertyDescriptor(days, '__proto__')?.value).toStrictEqual({
      endHour: null,
    });
    expect(Object.getPrototypeOf(days)).toBe(Object.prototype);
  });
});
