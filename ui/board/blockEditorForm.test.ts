import { describe, expect, test } from 'vitest';
import type { Block, BlockStatus, HourRange, Track } from '$core/timetableTypes';
import {
  BLOCK_GONE,
  fillBlockForm,
  formDiffers,
  saveBlockForm,
  statusColor,
  TRACK_GONE,
  type BlockForm,
  type SaveTarget,
} from './blockEditorForm';

// CSV import stores whatever status text a file holds, the derived "conflict" among them.
const CONFLICT_READ_FROM_CSV = 'conflict' as BlockStatus;
const track: Track = { id: 't1', name: 'Main Stage', order: 0 };
const DEFAULT_WINDOW: HourRange = { startHour: 12, endHour: 24 };

function block(fields: Partial<Block> = {}): Block {
  return {
    id: 'b1',
    trackId: 't1',
    title: 'Opening',
    startMinutes: 780,
    endMinutes: 840,
    day: 'Day 1',
    ...fields,
  };
}

const newBlock: SaveTarget = { block: null, defaultTrackId: 't1', tracks: [track] };

function form(fields: Partial<BlockForm> = {}): BlockForm {
  return { title: 'Opening', meta: '', start: '13:00', end: '14:00', status: 'planned', ...fields };
}

/** Saves a new block typed into a form filled from the board window's first hour. */
function saveNew(typed: Partial<BlockForm>, window: HourRange = DEFAULT_WINDOW) {
  const filled = fillBlockForm(
    { block: null, defaultStartMinutes: null, defaultDuration: null },
    window,
  );
  return saveBlockForm(form(typed), filled, newBlock, window);
}

/** Saves an existing block after the given edits. */
function saveEdited(stored: Block, edits: Partial<BlockForm>, window: HourRange) {
  const filled = fillBlockForm(
    { block: stored, defaultStartMinutes: null, defaultDuration: null },
    window,
  );
  const target = { block: stored, defaultTrackId: null, tracks: [track] };
  return saveBlockForm({ ...filled.form, ...edits }, filled, target, window);
}

function minutesOf(result: ReturnType<typeof saveBlockForm>) {
  if ('error' in result) return result.error;
  return [result.fields.startMinutes, result.fields.endMinutes];
}

describe('fillBlockForm', () => {
  test.each([
    [
      'a block, times past midnight as clock times',
      { block: block({ startMinutes: 780, endMinutes: 1500, meta: 'Doors', status: 'warning' }) },
      { title: 'Opening', meta: 'Doors', start: '13:00', end: '01:00', status: 'warning' },
    ],
    [
      'a block without status or meta',
      { block: block() },
      { title: 'Opening', meta: '', start: '13:00', end: '14:00', status: 'planned' },
    ],
    [
      'a proposed block with its length',
      { defaultStartMinutes: 1425, defaultDuration: 30 },
      { title: '', meta: '', start: '23:45', end: '00:15', status: 'planned' },
    ],
    [
      'a proposed block without a length, unsnapped',
      { defaultStartMinutes: 607 },
      { title: '', meta: '', start: '10:07', end: '11:07', status: 'planned' },
    ],
    [
      'nothing: the first hour of the board',
      {},
      { title: '', meta: '', start: '12:00', end: '13:00', status: 'planned' },
    ],
  ])('from %s', (_case, source, expected) => {
    const filled = fillBlockForm(
      { block: null, defaultStartMinutes: null, defaultDuration: null, ...source },
      DEFAULT_WINDOW,
    );
    expect(filled.form).toEqual(expected);
  });

  test('keeps the minutes it was filled from', () => {
    const filled = fillBlockForm(
      {
        block: block({ startMinutes: 1740, endMinutes: 1785 }),
        defaultStartMinutes: null,
        defaultDuration: null,
      },
      { startHour: 5, endHour: 30 },
    );
    expect([filled.startMinutes, filled.endMinutes]).toEqual([1740, 1785]);
    expect([filled.form.start, filled.form.end]).toEqual(['05:00', '05:45']);
  });
});

describe('saveBlockForm times', () => {
  test.each([
    ['23:00 to 00:00, default window', DEFAULT_WINDOW, '23:00', '00:00', [1380, 1440]],
    [
      '10:00 to 11:00, default window',
      DEFAULT_WINDOW,
      '10:00',
      '11:00',
      'Time must be between 12:00 and 00:00',
    ],
    ['01:00 in 12 to 26', { startHour: 12, endHour: 26 }, '13:00', '01:00', [780, 1500]],
    [
      '10:00 to 09:00 in 8 to 18',
      { startHour: 8, endHour: 18 },
      '10:00',
      '09:00',
      'End time must be after start time',
    ],
    [
      '07:00 in 8 to 18',
      { startHour: 8, endHour: 18 },
      '07:00',
      '09:00',
      'Time must be between 08:00 and 18:00',
    ],
    ['an end at 18:00 in 8 to 18', { startHour: 8, endHour: 18 }, '17:00', '18:00', [1020, 1080]],
    ['22:00 to 00:00 in 0 to 24', { startHour: 0, endHour: 24 }, '22:00', '00:00', [1320, 1440]],
    [
      'an end equal to the start in a wrapping window',
      DEFAULT_WINDOW,
      '13:00',
      '13:00',
      'Time must be between 12:00 and 00:00',
    ],
    ['minutes off the 15-minute step', DEFAULT_WINDOW, '13:07', '14:53', [787, 893]],
    ['00:00 to 01:00 in 0 to 24', { startHour: 0, endHour: 24 }, '00:00', '01:00', [0, 60]],
    ['06:00 to 07:00 in 6 to 30', { startHour: 6, endHour: 30 }, '06:00', '07:00', [360, 420]],
    ['23:00 to 00:00 in 0 to 24', { startHour: 0, endHour: 24 }, '23:00', '00:00', [1380, 1440]],
    ['05:00 to 06:00 in 6 to 30', { startHour: 6, endHour: 30 }, '05:00', '06:00', [1740, 1800]],
    ['times typed as people type them', DEFAULT_WINDOW, '1pm', '1430', [780, 870]],
    [
      'an end the next morning in 5 to 30',
      { startHour: 5, endHour: 30 },
      '22:00',
      '06:00',
      [1320, 1800],
    ],
  ])('%s', (_case, window, start, end, expected) => {
    expect(minutesOf(saveNew({ start, end }, window))).toEqual(expected);
  });

  test.each([
    ['the block at 29:00 to 29:45 unchanged', {}, [1740, 1785]],
    ['its end moved to 05:30 of the same morning', { end: '05:30' }, [1740, 1770]],
    ['moved to the evening before', { start: '22:00', end: '23:00' }, [1320, 1380]],
  ])('in a window of 05 to 30, %s', (_case, edits, expected) => {
    const stored = block({ startMinutes: 1740, endMinutes: 1785 });
    expect(minutesOf(saveEdited(stored, edits, { startHour: 5, endHour: 30 }))).toEqual(expected);
  });

  test('in a window of 05 to 30, a new block proposed at 29:00 saves where it was proposed', () => {
    const window = { startHour: 5, endHour: 30 };
    const filled = fillBlockForm(
      { block: null, defaultStartMinutes: 1740, defaultDuration: null },
      window,
    );
    const result = saveBlockForm({ ...filled.form, title: 'Late' }, filled, newBlock, window);
    expect(minutesOf(result)).toEqual([1740, 1800]);
  });

  test.each([
    ['0 to 24', { startHour: 0, endHour: 24 }],
    ['6 to 30', { startHour: 6, endHour: 30 }],
  ])(
    'in a window of %s, a block filled at 12:30 and set to the window start saves there',
    (_case, window) => {
      const stored = block({ startMinutes: 750, endMinutes: 810 });
      const start = window.startHour * 60;
      const edits = {
        start: `${String(window.startHour).padStart(2, '0')}:00`,
        end: `${String(window.startHour + 1).padStart(2, '0')}:00`,
      };
      expect(minutesOf(saveEdited(stored, edits, window))).toEqual([start, start + 60]);
    },
  );

  test.each([
    ['23:00 to 01:00 of the next day, in 12 to 24', 1380, 1500, DEFAULT_WINDOW],
    ['23:00 to 01:00 read from CSV as ending before it starts', 1380, 60, DEFAULT_WINDOW],
    ['10:00 to 11:00, before the window', 600, 660, DEFAULT_WINDOW],
    ['06:00 to 07:00, before a window of 8 to 18', 360, 420, { startHour: 8, endHour: 18 }],
  ])('a block from %s keeps its times when they are left alone', (_case, start, end, window) => {
    const stored = block({ startMinutes: start, endMinutes: end });
    expect(minutesOf(saveEdited(stored, { title: 'Renamed' }, window))).toEqual([start, end]);
  });

  test('a block outside the window keeps its times when they are typed again another way', () => {
    const stored = block({ startMinutes: 600, endMinutes: 660 });
    expect(minutesOf(saveEdited(stored, { start: '10am', end: '1100' }, DEFAULT_WINDOW))).toEqual([
      600, 660,
    ]);
  });

  test('a block outside the window whose time is changed is checked against the window', () => {
    const stored = block({ startMinutes: 600, endMinutes: 660 });
    expect(saveEdited(stored, { end: '11:30' }, DEFAULT_WINDOW)).toEqual({
      error: 'Time must be between 12:00 and 00:00',
    });
  });

  test('a block from 13:00 to 01:00 in 12 to 26 saves unchanged', () => {
    const stored = block({ startMinutes: 780, endMinutes: 1500 });
    expect(minutesOf(saveEdited(stored, {}, { startHour: 12, endHour: 26 }))).toEqual([780, 1500]);
  });

  test.each([
    ['an emptied start', { start: '' }, 'Please enter a complete start time'],
    ['an emptied end', { end: '' }, 'Please enter a complete end time'],
    [
      'a start without minutes after its colon',
      { start: '13:' },
      'Please enter a complete start time',
    ],
    ['a start with one minute digit', { start: '9:5' }, 'Please enter a complete start time'],
    ['an end past the last hour', { end: '25:00' }, 'Please enter a complete end time'],
    ['a start that is no number', { start: 'ab:cd' }, 'Please enter a complete start time'],
    ['both emptied', { start: '', end: '' }, 'Please enter a complete start time'],
  ])('%s is refused', (_case, typed, message) => {
    expect(saveNew(typed)).toEqual({ error: message });
  });
});

describe('saveBlockForm fields', () => {
  test.each([
    ['an empty title', { title: '' }],
    ['a title of spaces', { title: '   ' }],
    ['an empty title with bad times', { title: '', start: '10:00', end: '09:00' }],
    ['an empty title with an emptied time', { title: ' ', end: '' }],
  ])('%s reports only the title', (_case, typed) => {
    expect(saveNew(typed)).toEqual({ error: 'Please enter a title' });
  });

  test('trims title and meta and hands over the fields in order', () => {
    const result = saveNew({ title: '  Headliner ', meta: ' Doors 19:30  ', status: 'confirmed' });
    expect(result).toEqual({
      fields: {
        trackId: 't1',
        title: 'Headliner',
        startMinutes: 780,
        endMinutes: 840,
        status: 'confirmed',
        meta: 'Doors 19:30',
      },
    });
    expect('fields' in result && Object.keys(result.fields)).toEqual([
      'trackId',
      'title',
      'startMinutes',
      'endMinutes',
      'status',
      'meta',
    ]);
  });

  test('a meta text of spaces saves no meta at all', () => {
    const result = saveNew({ meta: '   ' });
    expect('fields' in result && 'meta' in result.fields).toBe(false);
  });

  test.each([
    ['a stored "conflict"', { status: CONFLICT_READ_FROM_CSV }, 'conflict'],
    ['no status', {}, 'planned'],
    ['"warning"', { status: 'warning' as const }, 'warning'],
  ])('a block with %s saves its status unchanged', (_case, fields, status) => {
    const result = saveEdited(block(fields), {}, DEFAULT_WINDOW);
    expect('fields' in result && result.fields.status).toBe(status);
  });

  test('an existing block keeps its own track', () => {
    const result = saveEdited(block({ trackId: 't1' }), {}, DEFAULT_WINDOW);
    expect('fields' in result && result.fields.trackId).toBe('t1');
  });
});

describe('saveBlockForm where the block goes', () => {
  test.each([
    [
      'a vanished block',
      'Opening',
      { block: null, defaultTrackId: null, tracks: [track] },
      BLOCK_GONE,
    ],
    [
      'a vanished block, before the title',
      '',
      { block: null, defaultTrackId: null, tracks: [] },
      BLOCK_GONE,
    ],
    [
      'a new block in a replaced track',
      'Opening',
      { block: null, defaultTrackId: 't1', tracks: [] },
      TRACK_GONE,
    ],
    [
      'a new block whose track is not among the tracks',
      'Opening',
      { block: null, defaultTrackId: 't1', tracks: [{ ...track, id: 't2' }] },
      TRACK_GONE,
    ],
  ])('%s is refused', (_case, title, target, message) => {
    const filled = fillBlockForm(
      { block: null, defaultStartMinutes: null, defaultDuration: null },
      DEFAULT_WINDOW,
    );
    expect(saveBlockForm(form({ title }), filled, target, DEFAULT_WINDOW)).toEqual({
      error: message,
    });
  });
});

describe('status colours and changes', () => {
  test.each([
    ['conflict', '#ff4444'],
    ['planned', 'var(--kw-color-yellow, #ffcc00)'],
    ['late', undefined],
    ['constructor', undefined],
  ])('%s is drawn in %s', (status, colour) => {
    expect(statusColor(status)).toBe(colour);
  });

  test.each([
    [{}, false],
    [{ title: 'Opening ' }, true],
    [{ status: 'warning' }, true],
    [{ end: '14:15' }, true],
  ])('a form with %o differs: %s', (edits, differs) => {
    expect(formDiffers(form(edits), form())).toBe(differs);
  });
});
