import { fireEvent, render } from '@testing-library/svelte';
import type { ComponentProps } from 'svelte';
import { describe, expect, test, vi } from 'vitest';
import { trackLayout } from '$core/overlapEngine';
import { MAX_END_HOUR } from '$core/timeUtils';
import type { Block, BlockLayout, TimetableConfig } from '$core/timetableTypes';
import { freeGaps } from './trackLayers';
import TrackColumnInBoard from './testing/TrackColumnInBoard.svelte';
import TrackColumn from './TrackColumn.svelte';

vi.mock('./trackLayers', async (original) => {
  const actual = await original<typeof import('./trackLayers')>();
  return { ...actual, freeGaps: vi.fn(actual.freeGaps) };
});

// jsdom lays nothing out: the track area's rectangle starts at 0, so a clientY is the offset
// into the area, and at 80 px per hour from 12:00 a minute m lies at (m - 720) * 4 / 3 px.
const board: TimetableConfig = {
  startHour: 12,
  endHour: 24,
  timeResolution: 15,
  pixelsPerHour: 80,
};
const yOf = (minutes: number) => ((minutes - 720) * 4) / 3;

function blockOf(
  id: string,
  startMinutes: number,
  endMinutes: number,
  fields: Partial<Block> = {},
) {
  return { id, trackId: 't1', title: id, startMinutes, endMinutes, day: 'Day 1', ...fields };
}

/** What the board hands a column of its list: the list's layout, as the store derives it. */
function layoutProps(blocks: readonly Block[]) {
  const layout = trackLayout(blocks);
  return {
    blocks,
    blocksByStart: layout.blocksByStart,
    overlaps: layout.overlaps,
    overlappingBlockIds: layout.overlappingIds,
    blockLayouts: layout.layouts,
  };
}

function mount(
  props: Partial<ComponentProps<typeof TrackColumn>> = {},
  component: typeof TrackColumn = TrackColumn,
) {
  const callbacks = {
    onTrackRename: vi.fn(),
    onTrackTimeChange: vi.fn(),
    onTrackDelete: vi.fn(),
    onBlockClick: vi.fn(),
    onDragStart: vi.fn(),
    onResizeStart: vi.fn(),
    onCreateDragStart: vi.fn(),
    onTrackEnter: vi.fn(),
    onTrackLeave: vi.fn(),
  };
  const result = render(component, {
    track: { id: 't1', name: 'Main Stage', order: 0 },
    ...layoutProps(props.blocks ?? []),
    config: board,
    globalConfig: board,
    currentDay: 'Day 1',
    ...callbacks,
    ...props,
  });
  const area = result.container.querySelector('.track-area') as HTMLElement;
  return { ...result, ...callbacks, area };
}

/** The classes of the area's layers in document order, runs of one class taken once. */
function layerOrder(area: HTMLElement): string[] {
  const order: string[] = [];
  for (const child of area.children) {
    const layer = child.classList[0] as string;
    if (order.at(-1) !== layer) order.push(layer);
  }
  return order;
}

const gapLabels = (area: HTMLElement) =>
  [...area.querySelectorAll('.gap-duration')].map((label) => label.textContent);

describe('TrackColumn layers', () => {
  // Track window 14:00 to 22:00 on a board of 12:00 to 24:00; two overlapping blocks.
  const trackWindow = { ...board, startHour: 14, endHour: 22 };
  const blocks = [blockOf('late', 1080, 1140), blockOf('b', 900, 1020), blockOf('c', 960, 1080)];

  test('are drawn in their stacking order, with the overlaps of the track’s layout', async () => {
    const { area, rerender } = mount({
      blocks,
      config: trackWindow,
      moveOutline: { top: 40, height: 80 },
    });
    await fireEvent.mouseEnter(area);
    await fireEvent.mouseMove(area, { clientY: yOf(1260) });
    expect(layerOrder(area)).toEqual([
      'grid-line',
      'unavailable-area',
      'overlap-region',
      'gap-indicator',
      'hover-preview',
      'drag-ghost',
      'time-block',
    ]);
    expect(area.querySelectorAll('.grid-line')).toHaveLength(13);
    expect(area.querySelectorAll('.unavailable-area')).toHaveLength(2);
    expect(area.querySelectorAll('.overlap-region')).toHaveLength(1);
    expect((area.querySelector('.overlap-region') as HTMLElement).style.top).toBe('320px');
    // Blocks in store order, not sorted.
    expect([...area.querySelectorAll('.block-title')].map((t) => t.textContent)).toEqual([
      'late',
      'b',
      'c',
    ]);

    await rerender({ createOutline: { top: 100, height: 20 } });
    // A sweep past the threshold hides the preview; its outline takes the place.
    expect(layerOrder(area)).toEqual([
      'grid-line',
      'unavailable-area',
      'overlap-region',
      'gap-indicator',
      'drag-ghost',
      'create-ghost',
      'time-block',
    ]);
    expect(area.classList.contains('creating')).toBe(true);
  });

  test('the area is as high as the board window and names its track', () => {
    const { area } = mount({ moveOutline: { top: 0, height: 80 } });
    expect(area.style.height).toBe('960px');
    expect(area.dataset.trackId).toBe('t1');
    expect(area.getAttribute('role')).toBe('grid');
    expect(area.classList.contains('drag-over')).toBe(true);
  });

  // Out of view an area that holds all its blocks is left out of rendering, which clips what
  // hangs out of it: a block before or after the board window must keep the area rendered.
  test.each<[string, Block[], boolean]>([
    ['no block', [], true],
    ['blocks at both ends of the window', [blockOf('a', 720, 780), blockOf('b', 1380, 1440)], true],
    ['a block before the window', [blockOf('a', 690, 750)], false],
    ['a block after the window', [blockOf('a', 1410, 1470)], false],
    ['a block without times', [blockOf('a', NaN, NaN)], false],
  ])('with %s the area may be left out of view: %s', (_, blocks, contained) => {
    const { area } = mount({ blocks });
    expect(area.classList.contains('contained')).toBe(contained);
  });

  test.each([
    ['an empty track shows its whole window', [], ['12h']],
    [
      'gaps of 45, 90 and 120 minutes',
      [blockOf('a', 765, 900), blockOf('b', 990, 1320)],
      ['45m', '1h 30m', '2h'],
    ],
    [
      'touching blocks leave no gap between them',
      [blockOf('a', 720, 780), blockOf('b', 780, 1440)],
      [],
    ],
    [
      'overlapping blocks leave none between them',
      [blockOf('a', 600, 720), blockOf('b', 660, 780)],
      ['11h'],
    ],
  ])('gap labels: %s', (_name, list, labels) => {
    const { area } = mount({ blocks: list });
    expect(gapLabels(area)).toEqual(labels);
  });

  test('a gap indicator sits at the middle of its gap', () => {
    const { area } = mount({ blocks: [blockOf('a', 780, 1440)] });
    expect((area.querySelector('.gap-indicator') as HTMLElement).style.top).toBe('40px');
  });
});

describe('TrackColumn hover preview', () => {
  // A 40-minute gap from 13:00 to 13:40.
  const blocks = [blockOf('a', 720, 780), blockOf('b', 820, 900)];
  const preview = (area: HTMLElement) => area.querySelector('.hover-preview') as HTMLElement | null;

  async function hoverAt(area: HTMLElement, y: number, target: Element = area) {
    await fireEvent.mouseEnter(area);
    await fireEvent.mouseMove(target, { clientY: y });
  }

  test('a click in the middle of a 40-minute gap hands the gap to the board', async () => {
    const { area, onCreateDragStart, onTrackEnter } = mount({ blocks });
    await hoverAt(area, yOf(795));
    expect(onTrackEnter).toHaveBeenCalledWith('t1');
    expect(preview(area)?.style.top).toBe('80px');
    expect(Number.parseFloat(preview(area)?.style.height ?? '')).toBeCloseTo(160 / 3);
    await fireEvent.mouseDown(area, { button: 0, clientY: yOf(795) });
    expect(onCreateDragStart).toHaveBeenCalledWith('t1', yOf(795), 795, {
      start: 780,
      duration: 40,
    });
  });

  test.each([
    ['less than half a step above a block start', yOf(840) - 9],
    ['over the block itself', yOf(870)],
    ['outside the track window', yOf(1445)],
  ])('there is none %s', async (_name, y) => {
    const { area } = mount({ blocks: [blockOf('a', 840, 900)] });
    await hoverAt(area, y);
    expect(preview(area)).toBeNull();
  });

  test('there is none over a block, and a press there starts no create', async () => {
    const { area, onCreateDragStart } = mount({ blocks });
    const block = area.querySelector('.time-block') as HTMLElement;
    await hoverAt(area, yOf(1200));
    expect(preview(area)).not.toBeNull();
    await fireEvent.mouseMove(block, { clientY: yOf(750) });
    expect(preview(area)).toBeNull();
    await fireEvent.mouseDown(block, { button: 2, clientY: yOf(750) });
    expect(onCreateDragStart).not.toHaveBeenCalled();
  });

  test('a move on the board freezes the hover minute and hides the preview', async () => {
    const { area, rerender } = mount({ blocks });
    await hoverAt(area, yOf(1200));
    await rerender({ draggingBlockId: 'a' });
    expect(preview(area)).toBeNull();
    await fireEvent.mouseMove(area, { clientY: yOf(1000) });
    await rerender({ draggingBlockId: null });
    expect(preview(area)?.style.top).toBe(`${yOf(1170)}px`);
  });

  test('leaving the area clears the preview', async () => {
    const { area, onTrackLeave } = mount({ blocks });
    await hoverAt(area, yOf(1200));
    await fireEvent.mouseLeave(area);
    expect(preview(area)).toBeNull();
    expect(onTrackLeave).toHaveBeenCalledOnce();
  });

  test.each([
    ['rounds to the window end', yOf(1320) - 1, null],
    ['lies on the hatching above the window', yOf(840) - 20, null],
    ['rounds to the window start', yOf(840) - 5, 840],
  ])('a press that %s', async (_name, y, minute) => {
    const { area, onCreateDragStart } = mount({ config: { ...board, startHour: 14, endHour: 22 } });
    await fireEvent.mouseDown(area, { button: 0, clientY: y });
    if (minute === null) expect(onCreateDragStart).not.toHaveBeenCalled();
    else expect(onCreateDragStart).toHaveBeenCalledWith('t1', y, minute, null);
  });

  test('a secondary press on free space does nothing', async () => {
    const { area, onCreateDragStart } = mount();
    await fireEvent.mouseDown(area, { button: 2, clientY: 100 });
    expect(onCreateDragStart).not.toHaveBeenCalled();
  });
});

describe('TrackColumn blocks', () => {
  test('each block gets its gesture state, overlap and column', async () => {
    const layouts = new Map<string, BlockLayout>([
      ['b', { blockId: 'b', column: 1, totalColumns: 2 }],
    ]);
    const { area, onBlockClick, onDragStart, onCreateDragStart } = mount({
      blocks: [blockOf('a', 780, 840), blockOf('b', 800, 900, { status: 'confirmed' })],
      editingBlockId: 'a',
      draggingBlockId: 'b',
      overlappingBlockIds: new Set(['a']),
      blockLayouts: layouts,
    });
    const [a, b] = [...area.querySelectorAll<HTMLElement>('.time-block')] as [
      HTMLElement,
      HTMLElement,
    ];
    expect(a.classList.contains('editing')).toBe(true);
    expect(b.classList.contains('dragging')).toBe(true);
    expect(a.style.getPropertyValue('--status-color')).toBe('#ff4444');
    expect(b.style.getPropertyValue('--status-color')).toBe('#00cc66');
    expect([a.style.left, a.style.right]).toEqual(['4px', '4px']);
    expect(b.style.left).toBe('calc(51% + 4px)');
    await fireEvent.click(a);
    expect(onBlockClick).toHaveBeenCalledWith('a');
    await fireEvent.mouseDown(a, { button: 0, clientY: 90 });
    expect(onDragStart).toHaveBeenCalledWith('a', 90);
    expect(onCreateDragStart).not.toHaveBeenCalled();
  });

  test('a press on a resize handle goes to the board and starts no create', async () => {
    const { area, onResizeStart, onCreateDragStart } = mount({ blocks: [blockOf('a', 780, 840)] });
    await fireEvent.mouseDown(area.querySelector('.resize-handle.bottom') as HTMLElement, {
      button: 0,
      clientY: 160,
    });
    expect(onResizeStart).toHaveBeenCalledWith('a', 'bottom', 160);
    expect(onCreateDragStart).not.toHaveBeenCalled();
  });

  test('two blocks with one id are both drawn', () => {
    const { area } = mount({ blocks: [blockOf('a', 780, 840), blockOf('a', 900, 960)] });
    expect(area.querySelectorAll('.time-block')).toHaveLength(2);
  });
});

describe('TrackColumn lists of other blocks', () => {
  const timeBlocks = (area: HTMLElement) => [...area.querySelectorAll<HTMLElement>('.time-block')];
  // b and c overlap side by side, as do x and y on the other day.
  const dayOne = [
    blockOf('a', 780, 840),
    blockOf('b', 900, 960),
    blockOf('c', 930, 990),
    blockOf('d', 1080, 1140),
  ];
  const dayTwo = [
    blockOf('w', 750, 780, { day: 'Day 2', title: 'Soundcheck', status: 'confirmed' }),
    blockOf('x', 900, 1000, { day: 'Day 2', title: 'Headliner' }),
    blockOf('z', 1100, 1150, { day: 'Day 2' }),
    blockOf('y', 950, 1000, { day: 'Day 2' }),
    blockOf('v', 1200, 1260, { day: 'Day 2' }),
  ];

  test('take over the elements that lie in the same column and draw what a new column would', async () => {
    const { area, rerender } = mount({ blocks: dayOne });
    const before = timeBlocks(area);
    await rerender({ ...layoutProps(dayTwo), currentDay: 'Day 2' });
    const after = timeBlocks(area);
    // w is alone like a, x is the left of two like b; z and y lie elsewhere than c and d.
    expect(after.map((element) => before.indexOf(element))).toEqual([0, 1, -1, -1, -1]);
    const fresh = mount({ blocks: dayTwo, currentDay: 'Day 2' }).area;
    expect(area.innerHTML).toBe(fresh.innerHTML);
    expect(after[0]!.textContent).toContain('Soundcheck');
  });

  test('the focused block goes with its element, as the other blocks take theirs over', async () => {
    const { area, rerender } = mount({ blocks: dayOne.slice(0, 2) });
    const [a, b] = timeBlocks(area) as [HTMLElement, HTMLElement];
    a.focus();
    await rerender({ ...layoutProps([dayTwo[0]!, dayTwo[2]!]), currentDay: 'Day 2' });
    const after = timeBlocks(area);
    expect(after).toHaveLength(2);
    expect(after).not.toContain(a);
    expect(after[1]).toBe(b);
    expect(a.isConnected).toBe(false);
  });

  test('a block edited on the same day keeps its element and the others theirs', async () => {
    const { area, rerender } = mount({ blocks: dayOne });
    const before = timeBlocks(area);
    const edited = [dayOne[0]!, { ...dayOne[1]!, title: 'Renamed' }, dayOne[3]!];
    await rerender(layoutProps(edited));
    expect(timeBlocks(area)).toEqual([before[0], before[1], before[3]]);
    expect(before[1]!.textContent).toContain('Renamed');
  });
});

describe('TrackColumn zoom', () => {
  test('the areas’ new style is worked out before the lines and blocks move, once blocks start afresh', async () => {
    const styled = vi.spyOn(window, 'getComputedStyle');
    const { area, rerender } = mount({ blocks: [blockOf('a', 780, 840)] });
    const settled = () => styled.mock.calls.filter(([element]) => area.contains(element));
    expect(settled()).toEqual([]);
    const block = area.querySelector('.time-block') as HTMLElement;
    const line = area.querySelectorAll<HTMLElement>('.grid-line')[1] as HTMLElement;
    const seen: string[][] = [];
    styled.mockImplementation((element) => {
      if (area.contains(element)) seen.push([area.style.height, line.style.top, block.style.top]);
      return new CSSStyleDeclaration();
    });
    // Another day's block in another colour takes the element over: its whole style is written.
    await rerender({ ...layoutProps([blockOf('b', 780, 840, { status: 'confirmed' })]) });
    const zoomTo = (pixelsPerHour: number) => {
      const zoomed = { ...board, pixelsPerHour };
      return rerender({ config: zoomed, globalConfig: zoomed });
    };
    await zoomTo(100);
    expect(seen).toEqual([]);
    await zoomTo(120);
    expect(seen).toEqual([['1440px', '100px', '100px']]);
    expect([line.style.top, block.style.top]).toEqual(['120px', '120px']);
    styled.mockRestore();
  });
});

describe('TrackColumn derivations', () => {
  test('a track works out its gaps again only when its own layout changes', async () => {
    const blocks = [blockOf('a', 780, 840), blockOf('b', 900, 960)];
    const { area, rerender } = mount({ blocks }, TrackColumnInBoard);
    const gapRuns = vi.mocked(freeGaps);
    gapRuns.mockClear();
    // What the board hands on at a gesture's steps: another block held, an outline.
    await rerender({ draggingBlockId: 'x', moveOutline: { top: 0, height: 20 } });
    await rerender({ draggingBlockId: null, moveOutline: null });
    await fireEvent.mouseEnter(area);
    for (const y of [300, 310, 320, 500]) await fireEvent.mouseMove(area, { clientY: y });
    expect(gapRuns).not.toHaveBeenCalled();
    await rerender(layoutProps([...blocks]));
    expect(gapRuns).toHaveBeenCalledOnce();
  });
});

describe('TrackColumn rename', () => {
  async function openField() {
    const mounted = mount();
    await fireEvent.dblClick(mounted.getByText('Main Stage'));
    const field = mounted.container.querySelector('.track-name-input') as HTMLInputElement;
    return { ...mounted, field };
  }

  test('a double-click opens the field focused with its text selected', async () => {
    const { field, getByTitle } = await openField();
    expect(field.value).toBe('Main Stage');
    expect(document.activeElement).toBe(field);
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, 'Main Stage'.length]);
    expect(() => getByTitle('Double-click to rename')).toThrow();
  });

  test.each([
    ['Enter commits the trimmed name', '  Side Stage  ', 'Enter', 'Side Stage'],
    ['leaving the field commits', 'Side Stage', 'blur', 'Side Stage'],
    ['Escape abandons the edit', 'Side Stage', 'Escape', null],
    ['a blank name is not sent', '   ', 'Enter', null],
    ['the unchanged name is not sent', ' Main Stage ', 'blur', null],
  ])('%s', async (_name, text, how, sent) => {
    const { field, container, onTrackRename } = await openField();
    await fireEvent.input(field, { target: { value: text } });
    if (how === 'blur') await fireEvent.blur(field);
    else {
      const key = new KeyboardEvent('keydown', { key: how, bubbles: true, cancelable: true });
      field.dispatchEvent(key);
      expect(key.defaultPrevented).toBe(true);
      await fireEvent.blur(field);
    }
    expect(container.querySelector('.track-name-input')).toBeNull();
    expect(container.querySelector('.track-name')?.textContent).toBe('Main Stage');
    if (sent === null) expect(onTrackRename).not.toHaveBeenCalled();
    else expect(onTrackRename).toHaveBeenCalledExactlyOnceWith('t1', sent);
  });
});

describe('TrackColumn time settings', () => {
  async function openPanel(props: Partial<ComponentProps<typeof TrackColumn>> = {}) {
    const mounted = mount(props);
    const button = mounted.getByLabelText('Track settings');
    expect(button.getAttribute('title')).toBe('Track time settings');
    await fireEvent.click(button);
    expect(button.classList.contains('active')).toBe(true);
    const [start, duration] = [
      ...mounted.container.querySelectorAll<HTMLInputElement>('.track-settings input'),
    ] as [HTMLInputElement, HTMLInputElement];
    return { ...mounted, button, start, duration };
  }

  test('shows the window as start and length and opens and closes by its button', async () => {
    const { start, duration, button, container, getByText } = await openPanel();
    expect([start.value, duration.value]).toEqual(['12', '12']);
    expect(getByText('Start')).toBeTruthy();
    expect(getByText('Duration')).toBeTruthy();
    expect(getByText('hours')).toBeTruthy();
    await fireEvent.click(button);
    expect(container.querySelector('.track-settings')).toBeNull();
  });

  test('writes the window of the current day: start moves it, duration moves its end', async () => {
    const { start, duration, rerender, onTrackTimeChange } = await openPanel();
    await fireEvent.change(start, { target: { value: '9' } });
    expect(onTrackTimeChange.mock.calls).toEqual([
      ['t1', 'startHour', 9, 'Day 1'],
      ['t1', 'endHour', 21, 'Day 1'],
    ]);
    await rerender({ config: { ...board, startHour: 9, endHour: 21 } });
    expect([start.value, duration.value]).toEqual(['9', '12']);
    onTrackTimeChange.mockClear();
    await fireEvent.change(duration, { target: { value: '6' } });
    expect(onTrackTimeChange.mock.calls).toEqual([['t1', 'endHour', 15, 'Day 1']]);
  });

  test.each([
    [
      'start',
      '12.5',
      [
        ['t1', 'startHour', 12, 'Day 1'],
        ['t1', 'endHour', 24, 'Day 1'],
      ],
    ],
    [
      'start',
      '50',
      [
        ['t1', 'startHour', 50, 'Day 1'],
        ['t1', 'endHour', 62, 'Day 1'],
      ],
    ],
    ['start', '', []],
    ['start', '-1', []],
    ['start', String(MAX_END_HOUR - 11), []],
    ['duration', '0', []],
    ['duration', String(MAX_END_HOUR - 11), []],
    ['duration', '30', [['t1', 'endHour', 42, 'Day 1']]],
  ])('%s %o sends %o', async (field, text, calls) => {
    const panel = await openPanel();
    const input = field === 'start' ? panel.start : panel.duration;
    await fireEvent.change(input, { target: { value: text } });
    expect(panel.onTrackTimeChange.mock.calls).toEqual(calls);
    // Nothing arrived from the store, so the field shows the window as it stands.
    expect(input.value).toBe('12');
  });

  test('"Delete Track" asks to delete and leaves the panel open', async () => {
    const { getByText, onTrackDelete, container } = await openPanel();
    await fireEvent.click(getByText('Delete Track'));
    expect(onTrackDelete).toHaveBeenCalledWith('t1');
    expect(container.querySelector('.track-settings')).not.toBeNull();
  });
});
