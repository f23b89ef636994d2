// Documents as the user opens them in component tests: written into the fake host's files and
// opened through the document operation, so that whatever opening does to a stored value is
// part of what the test sees.

import { openTimetableFromPath } from '../documentFiles';
import { DEFAULT_CONFIG } from '../timetableStore.svelte';
import type { TimetableConfig } from '../timetableTypes';
import type { FakeHost } from './fakeHost';

/** The file text of a document of one track, "Main Stage", with `config` over the defaults. */
export function storedDocumentText(config: Partial<TimetableConfig> = {}): string {
  return JSON.stringify({
    version: 1,
    config: { ...DEFAULT_CONFIG, ...config },
    tracks: [{ id: 't1', name: 'Main Stage', order: 0 }],
    blocks: [],
    days: ['Day 1'],
    currentDay: 'Day 1',
  });
}

/** Stores that document at `path` of the fake host and opens it; answers what the open did. */
export function openStoredDocument(
  host: FakeHost,
  config: Partial<TimetableConfig>,
  path = '/plans/stored.json',
): Promise<boolean> {
  host.files.set(path, new TextEncoder().encode(storedDocumentText(config)));
  return openTimetableFromPath(path);
}
