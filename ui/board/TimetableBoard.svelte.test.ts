import { fireEvent, render } from '@testing-library/svelte';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import {
  DEFAULT_CONFIG,
  deleteBlock,
  getBlock,
  getConfig,
  replaceDocument,
} from '$core/timetableStore.svelte';
import type { Block, TimetableConfig, Track } from '$core/timetableTypes';
import StoreBoard from './testing/StoreBoard.svelte';

// jsdom lays nothing out: every track area's top is 0, so at 80 px per hour from 12:00 a
// pointer at clientY y stands over the minute 720 + 0.75 y.

const TRACKS: Track[] = [
  { id: 'a', name: 'Main', order: 0 },
  { id: 'b', name: 'Side', order: 1 },
];

function block(id: string, trackId: string, startMinutes: number, endMinutes: number): Block {
  return { id, trackId, title: id, startMinutes, endMinutes, day: 'Day 1' };
}

// 13:00–14:00 (80 to 160 px) and a 15-minute block at 14:40–14:55, whose handles cover it.
const BLOCKS = [block('long', 'a', 780, 840), block('short', 'a', 880, 895)];

function load(config: TimetableConfig = DEFAULT_CONFIG, tracks = TRACKS, blocks = BLOCKS) {
  replaceDocument({ config, tracks, blocks, days: ['Day 1'], currentDay: 'Day 1' });
}

function mount() {
  const onBlockUpdate = vi.fn();
  const onBlockClick = vi.fn();
  const onEmptyClick = vi.fn();
  const view = render(StoreBoard, { onBlockUpdate, onBlockClick, onEmptyClick });
  const find = (selector: string) => view.container.querySelector<HTMLElement>(selector);
  const area = (trackId: string) => find(`.track-area[data-track-id="${trackId}"]`) as HTMLElement;
  const blockElement = (index: number) =>
    view.container.querySelectorAll<HTMLElement>('.time-block')[index] as HTMLElement;
  return { ...view, find, area, blockElement, onBlockUpdate, onBlockClick, onEmptyClick };
}

const moveTo = (clientY: number) => fireEvent.mouseMove(window, { clientY });
const release = (button = 0) => fireEvent.mouseUp(window, { button });
const escape = () => fireEvent.keyDown(window, { key: 'Escape' });

function bodyStyles() {
  const style = document.body.style;
  return { cursor: style.cursor, userSelect: style.getPropertyValue('user-select') };
}

const CLEARED = { cursor: '', userSelect: '' };

beforeEach(() => load());

describe('TimetableBoard', () => {
  test('draws the time column and one column per track', () => {
    const { find, container } = mount();
    expect(find('.time-column .header-cell')?.textContent).toBe('TIME');
    const labels = [...container.querySelectorAll('.time-marker')].map((m) => m.textContent);
    expect(labels).toHaveLength(13);
    expect([labels[0], labels[12]]).toEqual(['12:00', '00:00']);
    expect(container.querySelectorAll('.track-column')).toHaveLength(2);
  });

  test('draws a document that repeats a track id', () => {
    load(DEFAULT_CONFIG, [TRACKS[0]!, { ...TRACKS[0]!, name: 'Copy' }]);
    const { container } = mount();
    const names = [...container.querySelectorAll('.track-name')].map((n) => n.textContent);
    expect(names).toEqual(['Main', 'Copy']);
  });

  test('a drag of 37 px moves the block by 30 minutes; the click that follows opens nothing', async () => {
    const { find, blockElement, onBlockUpdate, onBlockClick } = mount();
    await fireEvent.mouseDown(blockElement(0), { clientY: 100, button: 0 });
    expect(bodyStyles()).toEqual({ cursor: '', userSelect: 'none' });
    await moveTo(104);
    expect(find('.drag-ghost')).toBeNull();
    await moveTo(137);
    expect(find('.drag-ghost')?.style.top).toBe('120px');
    expect(find('.drag-ghost')?.style.height).toBe('80px');
    expect(bodyStyles()).toEqual({ cursor: 'grabbing', userSelect: 'none' });
    await release();
    expect(onBlockUpdate).toHaveBeenCalledExactlyOnceWith('long', {
      startMinutes: 810,
      endMinutes: 870,
      trackId: 'a',
    });
    expect(bodyStyles()).toEqual(CLEARED);
    await fireEvent.click(blockElement(0));
    expect(onBlockClick).not.toHaveBeenCalled();
  });

  test('a press and release within 4 px reports nothing and the click opens the editor', async () => {
    const { blockElement, onBlockUpdate, onBlockClick } = mount();
    await fireEvent.mouseDown(blockElement(0), { clientY: 100, button: 0 });
    await moveTo(96);
    await release();
    await fireEvent.click(blockElement(0));
    expect(onBlockUpdate).not.toHaveBeenCalled();
    expect(onBlockClick).toHaveBeenCalledExactlyOnceWith('long');
  });

  test('Escape abandons a move; the release that follows only clears the body', async () => {
    const { find, blockElement, onBlockUpdate } = mount();
    await fireEvent.mouseDown(blockElement(0), { clientY: 100, button: 0 });
    await moveTo(160);
    expect(find('.drag-ghost')).not.toBeNull();
    await escape();
    expect(find('.drag-ghost')).toBeNull();
    expect(find('.dragging')).toBeNull();
    expect(bodyStyles()).toEqual(CLEARED);
    await moveTo(200);
    await release();
    expect(onBlockUpdate).not.toHaveBeenCalled();
    expect(getBlock('long')).toMatchObject({ startMinutes: 780, endMinutes: 840 });
  });

  test.each([
    ['past the threshold', 160],
    ['before the threshold', 102],
  ])('Escape during a move %s: the click of the late release opens nothing', async (_case, y) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'performance'] });
    try {
      const { blockElement, onBlockClick, onBlockUpdate } = mount();
      await fireEvent.mouseDown(blockElement(0), { clientY: 100, button: 0 });
      await moveTo(y);
      await escape();
      // The button is held long after Escape, past every guard the block keeps of its own.
      vi.advanceTimersByTime(1000);
      await release();
      await fireEvent.click(blockElement(0));
      expect(onBlockClick).not.toHaveBeenCalled();
      expect(onBlockUpdate).not.toHaveBeenCalled();
      vi.advanceTimersByTime(0);
      await fireEvent.mouseDown(blockElement(0), { clientY: 100, button: 0 });
      await release();
      await fireEvent.click(blockElement(0));
      expect(onBlockClick).toHaveBeenCalledExactlyOnceWith('long');
    } finally {
      vi.useRealTimers();
    }
  });

  test('a move into another track lands there, also at a release of the secondary button', async () => {
    const { find, area, blockElement, onBlockUpdate } = mount();
    await fireEvent.mouseDown(blockElement(0), { clientY: 100, button: 0 });
    await fireEvent.mouseEnter(area('b'));
    await moveTo(102);
    expect(find('.drag-over')).toBeNull();
    await moveTo(60);
    expect(area('b').classList.contains('drag-over')).toBe(true);
    expect(area('b').querySelector('.drag-ghost')?.getAttribute('style')).toContain('top: 40px');
    expect(area('a').querySelector('.drag-ghost')).toBeNull();
    await release(2);
    expect(onBlockUpdate).toHaveBeenCalledExactlyOnceWith('long', {
      startMinutes: 750,
      endMinutes: 810,
      trackId: 'b',
    });
    expect(area('b').querySelectorAll('.time-block')).toHaveLength(1);
  });

  test('a resize writes at every step, measured from the press; Escape ends it as it stands', async () => {
    const { blockElement, onBlockUpdate, onBlockClick } = mount();
    const handle = blockElement(0).querySelector('.resize-handle.bottom') as HTMLElement;
    await fireEvent.mouseDown(handle, { clientY: 160, button: 2 });
    expect(bodyStyles()).toEqual({ cursor: 'ns-resize', userSelect: 'none' });
    await moveTo(200);
    await moveTo(180);
    await moveTo(-400);
    expect(onBlockUpdate.mock.calls).toEqual([
      ['long', { endMinutes: 870 }],
      ['long', { endMinutes: 855 }],
      ['long', { endMinutes: 795 }],
    ]);
    await escape();
    expect(bodyStyles()).toEqual(CLEARED);
    await moveTo(300);
    await release();
    expect(onBlockUpdate).toHaveBeenCalledTimes(3);
    expect(getBlock('long')).toMatchObject({ startMinutes: 780, endMinutes: 795 });
    await fireEvent.click(blockElement(0));
    expect(onBlockClick).not.toHaveBeenCalled();
  });

  test.each(['top', 'bottom'])(
    'a press and release on the %s handle of a 15-minute block opens the editor',
    async (edge) => {
      const { blockElement, onBlockClick } = mount();
      const handle = blockElement(1).querySelector(`.resize-handle.${edge}`) as HTMLElement;
      await fireEvent.mouseDown(handle, { clientY: 215, button: 0 });
      await moveTo(217);
      await release();
      // The click comes where the button was let go.
      await fireEvent.click(handle, { clientY: 217 });
      expect(onBlockClick).toHaveBeenCalledExactlyOnceWith('short');
    },
  );

  test('a resize whose block goes away stops writing', async () => {
    const { blockElement, onBlockUpdate } = mount();
    const handle = blockElement(0).querySelector('.resize-handle.top') as HTMLElement;
    await fireEvent.mouseDown(handle, { clientY: 80, button: 0 });
    await moveTo(100);
    deleteBlock('long');
    await moveTo(120);
    await release();
    expect(onBlockUpdate).toHaveBeenCalledOnce();
  });

  test('a resize of a block outside the window writes nothing', async () => {
    // 22:00–23:00 after the window was shortened to 12 to 20: it hangs below the track area.
    load({ ...DEFAULT_CONFIG, endHour: 20 }, TRACKS.slice(0, 1), [block('late', 'a', 1320, 1380)]);
    const { blockElement, onBlockUpdate } = mount();
    const handle = blockElement(0).querySelector('.resize-handle.bottom') as HTMLElement;
    await fireEvent.mouseDown(handle, { clientY: 880, button: 0 });
    await moveTo(890);
    await moveTo(700);
    await release();
    expect(onBlockUpdate).not.toHaveBeenCalled();
    expect(getBlock('late')).toMatchObject({ startMinutes: 1320, endMinutes: 1380 });
  });

  test.each([
    ['without a preview, the default length around the minute', false, 825, 60],
    ['where the track shows a preview, the preview', true, 840, 40],
  ])('a click on free space asks, %s', async (_, hovered, start, duration) => {
    const { area, onEmptyClick } = mount();
    if (hovered) await fireEvent.mouseMove(area('a'), { clientY: 180 });
    await fireEvent.mouseDown(area('a'), { clientY: 180, button: 0 });
    expect(bodyStyles()).toEqual({ cursor: '', userSelect: 'none' });
    await release();
    expect(onEmptyClick).toHaveBeenCalledExactlyOnceWith('a', start, duration);
    expect(bodyStyles()).toEqual(CLEARED);
  });

  test('a sweep asks for the range swept; Escape abandons one', async () => {
    const { area, onEmptyClick } = mount();
    await fireEvent.mouseDown(area('b'), { clientY: 400, button: 0 });
    await moveTo(500);
    const ghost = area('b').querySelector<HTMLElement>('.create-ghost');
    expect([ghost?.style.top, ghost?.style.height]).toEqual(['400px', '100px']);
    expect(area('b').classList.contains('creating')).toBe(true);
    expect(bodyStyles()).toEqual({ cursor: 'ns-resize', userSelect: 'none' });
    await release();
    expect(onEmptyClick).toHaveBeenCalledExactlyOnceWith('b', 1020, 75);

    await fireEvent.mouseDown(area('b'), { clientY: 400, button: 0 });
    await moveTo(340);
    await escape();
    expect(area('b').querySelector('.create-ghost')).toBeNull();
    await release();
    expect(onEmptyClick).toHaveBeenCalledOnce();
  });

  test.each([
    ['a step', { timeResolution: 0 }],
    ['a scale', { pixelsPerHour: 0 }],
  ])('with %s of zero a move or a resize leaves the block as it is', async (_, broken) => {
    load({ ...DEFAULT_CONFIG, ...broken });
    const { blockElement } = mount();
    await fireEvent.mouseDown(blockElement(0), { clientY: 0, button: 0 });
    await moveTo(40);
    await release();
    const handle = blockElement(0).querySelector('.resize-handle.top') as HTMLElement;
    await fireEvent.mouseDown(handle, { clientY: 0, button: 0 });
    await moveTo(40);
    await release();
    expect(getBlock('long')).toMatchObject({ startMinutes: 780, endMinutes: 840 });
  });

  test('the window listeners go with the board', async () => {
    const { blockElement, unmount, onBlockUpdate } = mount();
    await fireEvent.mouseDown(blockElement(0), { clientY: 100, button: 0 });
    await moveTo(160);
    unmount();
    expect(bodyStyles()).toEqual(CLEARED);
    await moveTo(200);
    await release();
    expect(onBlockUpdate).not.toHaveBeenCalled();
  });

  test('a window of huge hours is drawn up to the latest hour; the document keeps them', () => {
    load({ ...DEFAULT_CONFIG, endHour: 100_000_000 }, [{ id: 'a', name: 'Main', order: 0 }]);
    const { container, area } = mount();
    const labels = [...container.querySelectorAll('.time-marker')].map((m) => m.textContent);
    expect(labels).toHaveLength(168 - 12 + 1);
    expect(area('a').style.height).toBe(`${(168 - 12) * 80}px`);
    expect(getConfig().endHour).toBe(100_000_000);
  });
});
