import { fireEvent, render } from '@testing-library/svelte';
import { flushSync, type ComponentProps } from 'svelte';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { confirm } from '$core/confirmStore.svelte';
import type { Block } from '$core/timetableTypes';
import ConfirmDialog from '$frame/ConfirmDialog.svelte';
import TimeBlock from './TimeBlock.svelte';

const config = { startHour: 12, endHour: 24, timeResolution: 15, pixelsPerHour: 80 };

function blockOf(minutes: number, fields: Partial<Block> = {}): Block {
  return {
    id: 'b1',
    trackId: 't1',
    title: 'Sound check',
    startMinutes: 780,
    endMinutes: 780 + minutes,
    day: 'Day 1',
    ...fields,
  };
}

function mount(props: Partial<ComponentProps<typeof TimeBlock>> = {}) {
  const onClick = vi.fn();
  const onDragStart = vi.fn();
  const onResizeStart = vi.fn();
  const result = render(TimeBlock, {
    block: blockOf(60),
    config,
    onClick,
    onDragStart,
    onResizeStart,
    ...props,
  });
  const element = result.container.querySelector('.time-block') as HTMLElement;
  return { ...result, element, onClick, onDragStart, onResizeStart };
}

const texts = (element: HTMLElement) =>
  [...element.querySelectorAll('.block-content > *')].map((line) => line.className.split(' ')[0]);

describe('TimeBlock drawing', () => {
  test.each([
    [15, 'tiny', {}, []],
    [20, 'small', {}, ['block-title']],
    [30, 'compact', { meta: 'Hall A' }, ['block-title', 'block-time']],
    [45, 'normal', {}, ['block-title', 'block-time']],
    [90, 'normal', { meta: 'Hall A' }, ['block-title', 'block-time', 'block-meta']],
  ])('a %i-minute block is %s and shows %o', (minutes, size, fields, lines) => {
    const { element } = mount({ block: blockOf(minutes, fields) });
    expect(element.classList.contains(size)).toBe(true);
    expect(texts(element)).toEqual(lines);
  });

  test('a change of size keeps the lines both sizes show', async () => {
    const { element, rerender } = mount({ block: blockOf(30, { meta: 'Hall A' }) });
    const [title, time] = [...element.querySelectorAll('.block-content > *')];
    await rerender({ block: blockOf(90, { meta: 'Hall A' }) });
    const lines = [...element.querySelectorAll('.block-content > *')];
    expect(lines.slice(0, 2)).toEqual([title, time]);
    expect(lines).toHaveLength(3);
  });

  test('a zoom moves the block and keeps its lines, until the height changes its size', async () => {
    const block = blockOf(30, { meta: 'Hall A' });
    const { element, rerender } = mount({ block });
    const lines = () => [...element.querySelectorAll('.block-content > *')];
    const shown = lines();
    expect(texts(element)).toEqual(['block-title', 'block-time']);
    await rerender({ block, config: { ...config, pixelsPerHour: 100 } });
    expect([element.style.top, element.style.height]).toEqual(['100px', '50px']);
    expect(lines()).toEqual(shown);
    expect(lines().map((line) => line.textContent)).toEqual(['Sound check', '13:00 - 13:30']);
    // At 60 px an hour the same record is 30 px high: a small block shows its title alone.
    await rerender({ block, config: { ...config, pixelsPerHour: 60 } });
    expect(element.classList.contains('small')).toBe(true);
    expect(lines()).toEqual(shown.slice(0, 1));
    await rerender({ block, config: { ...config, pixelsPerHour: 200 } });
    expect(texts(element)).toEqual(['block-title', 'block-time', 'block-meta']);
    expect(element.querySelector('.block-meta')?.textContent).toBe('Hall A');
  });

  test('a changed title, time or meta shows in the lines, and a meta taken away goes', async () => {
    const { element, rerender } = mount({ block: blockOf(90, { meta: 'Hall A' }) });
    const lineTexts = () =>
      [...element.querySelectorAll('.block-content > *')].map((line) => line.textContent);
    await rerender({ block: blockOf(120, { title: 'Doors', meta: 'Hall B' }) });
    expect(lineTexts()).toEqual(['Doors', '13:00 - 15:00', 'Hall B']);
    await rerender({ block: blockOf(120, { title: 'Doors', meta: '' }) });
    expect(lineTexts()).toEqual(['Doors', '13:00 - 15:00']);
    await rerender({ block: blockOf(15, { title: 'Doors' }) });
    expect(lineTexts()).toEqual([]);
    await rerender({ block: blockOf(90, { title: '<b>Doors</b>', meta: 'Hall C' }) });
    expect(lineTexts()).toEqual(['<b>Doors</b>', '13:00 - 14:30', 'Hall C']);
    expect(element.querySelector('b')).toBeNull();
  });

  test('a 20 MB title and meta are drawn as far as a line shows them, in the same elements', () => {
    const huge = 'W'.repeat(20 * 1024 * 1024);
    const { element } = mount({ block: blockOf(90, { title: huge, meta: huge }) });
    const lines = [...element.querySelectorAll('.block-content > *')];
    expect(lines.map((line) => [line.className, line.textContent.length])).toEqual([
      ['block-title', 1001],
      ['block-time', 13],
      ['block-meta', 1001],
    ]);
    expect(lines[0]?.textContent.endsWith('W…')).toBe(true);
  });

  test('the handles name the times a resize reached when it ends, not at each step', async () => {
    const { element, rerender } = mount({ block: blockOf(60) });
    const named = () =>
      ['top', 'bottom'].map((edge) => {
        const handle = element.querySelector(`.resize-handle.${edge}`) as HTMLElement;
        return [handle.getAttribute('aria-valuenow'), handle.getAttribute('aria-valuetext')];
      });
    expect(named()).toEqual([
      ['780', '13:00'],
      ['840', '14:00'],
    ]);
    await rerender({ isResizing: true });
    await rerender({ block: blockOf(75) });
    expect(named()[1]).toEqual(['840', '14:00']);
    await rerender({ isResizing: false });
    expect(named()[1]).toEqual(['855', '14:15']);
  });

  test('places the block with top, height, column and status colour, in that order', () => {
    const { element } = mount({
      block: blockOf(90, { status: 'confirmed' }),
      layoutColumn: 1,
      layoutTotalColumns: 3,
    });
    const style = element.style;
    expect(Array.from({ length: style.length }, (_, i) => style.item(i))).toEqual([
      'top',
      'height',
      'left',
      'width',
      '--status-color',
    ]);
    expect([style.top, style.height]).toEqual(['80px', '120px']);
    // The style engine writes calc() in its own order; the terms are what matter.
    expect(style.left).toBe('calc(34% + 4px)');
    expect(style.width).toMatch(/^calc\(32% - 2\.666+7px\)$/);
    expect(style.getPropertyValue('--status-color')).toBe('#00cc66');
    expect(element.querySelector('.block-time')?.textContent).toBe('13:00 - 14:30');
    expect(element.getAttribute('role')).toBe('button');
    expect(element.tabIndex).toBe(0);
  });

  test('a block before the board window is drawn above the area', () => {
    const { element } = mount({ block: blockOf(60, { startMinutes: 660, endMinutes: 690 }) });
    expect(element.style.top).toBe('-80px');
  });

  test('an overlap turns the block red until it goes away', async () => {
    const { element, rerender } = mount({ block: blockOf(60, { status: 'warning' }) });
    const color = () => element.style.getPropertyValue('--status-color');
    expect(color()).toBe('#ff9500');
    await rerender({ hasOverlap: true });
    expect(color()).toBe('#ff4444');
    await rerender({ hasOverlap: false });
    expect(color()).toBe('#ff9500');
  });

  test('a status the palette does not know is drawn in grey', () => {
    const { element } = mount({ block: blockOf(60, { status: 'tentative' as Block['status'] }) });
    expect(element.style.getPropertyValue('--status-color')).toBe(
      'var(--kw-color-text-secondary, #888888)',
    );
  });

  test('shows the editing and dragging looks', async () => {
    const { element, rerender } = mount({ isEditing: true });
    expect(element.classList.contains('editing')).toBe(true);
    await rerender({ isEditing: false, isDragging: true });
    expect([...element.classList]).toContain('dragging');
    expect(element.classList.contains('editing')).toBe(false);
  });
});

describe('TimeBlock presses', () => {
  // Presses are handled where the page delegates them; one that is stopped reaches no further.
  let stopListening = () => {};
  afterEach(() => stopListening());
  function listenOnDocument() {
    const listener = vi.fn();
    document.addEventListener('mousedown', listener);
    stopListening = () => document.removeEventListener('mousedown', listener);
    return listener;
  }

  test('a primary press on the body starts a move and goes no further', () => {
    const { element, onDragStart, onResizeStart } = mount();
    const reachedDocument = listenOnDocument();
    const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true, clientY: 300 });
    element.querySelector('.block-title')?.dispatchEvent(press);
    expect(onDragStart).toHaveBeenCalledWith('b1', 300);
    expect(press.defaultPrevented).toBe(true);
    expect(reachedDocument).not.toHaveBeenCalled();
    expect(onResizeStart).not.toHaveBeenCalled();
  });

  test('other buttons on the body are left alone', async () => {
    const { element, onDragStart } = mount();
    await fireEvent.mouseDown(element, { button: 2, clientY: 300 });
    expect(onDragStart).not.toHaveBeenCalled();
  });

  test.each([
    ['top', 'Resize top', 0],
    ['bottom', 'Resize bottom', 2],
  ])('a press with any button on the %s handle starts a resize only', (handle, label, button) => {
    const { element, onDragStart, onResizeStart } = mount();
    const strip = element.querySelector(`[aria-label="${label}"]`) as HTMLElement;
    expect(strip.classList.contains(handle)).toBe(true);
    expect(strip.getAttribute('role')).toBe('slider');
    expect(strip.tabIndex).toBe(-1);
    const reachedDocument = listenOnDocument();
    const press = new MouseEvent('mousedown', {
      bubbles: true,
      cancelable: true,
      button,
      clientY: 250,
    });
    strip.dispatchEvent(press);
    expect(onResizeStart).toHaveBeenCalledWith('b1', handle, 250);
    expect(onDragStart).not.toHaveBeenCalled();
    expect(press.defaultPrevented).toBe(true);
    expect(reachedDocument).not.toHaveBeenCalled();
  });
});

describe('TimeBlock click guards', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  test('a press and release without moving opens the block', async () => {
    const { element, rerender, onClick } = mount();
    await rerender({ isDragging: true });
    await fireEvent.click(element);
    expect(onClick).not.toHaveBeenCalled();
    await rerender({ isDragging: false });
    await fireEvent.click(element);
    expect(onClick).toHaveBeenCalledWith('b1');
  });

  test('a move past the threshold swallows the click for 150 ms', async () => {
    const { element, rerender, onClick } = mount();
    await rerender({ isDragging: true });
    await rerender({ wasActuallyDragged: true });
    await rerender({ isDragging: false, wasActuallyDragged: false });
    await fireEvent.click(element);
    vi.advanceTimersByTime(149);
    await fireEvent.click(element);
    expect(onClick).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    await fireEvent.click(element);
    expect(onClick).toHaveBeenCalledOnce();
  });

  test('a resize that changed the block swallows the click for 150 ms', async () => {
    const { element, rerender, onClick } = mount();
    await rerender({ isResizing: true });
    await rerender({ block: blockOf(75) });
    await rerender({ isResizing: false });
    await fireEvent.click(element);
    expect(onClick).not.toHaveBeenCalled();
    vi.advanceTimersByTime(150);
    await fireEvent.click(element);
    expect(onClick).toHaveBeenCalledOnce();
  });

  test('a resize that went out and back to the old size still swallows the click', async () => {
    const { element, rerender, onClick } = mount();
    await rerender({ isResizing: true });
    await rerender({ block: blockOf(60, { startMinutes: 765 }) });
    await rerender({ block: blockOf(60) });
    await rerender({ isResizing: false });
    await fireEvent.click(element);
    expect(onClick).not.toHaveBeenCalled();
  });

  test('a resize that never changed the block lets a short block open', async () => {
    const { element, rerender, onClick } = mount({ block: blockOf(15) });
    expect(element.classList.contains('tiny')).toBe(true);
    await rerender({ isResizing: true });
    // The board writes the block at every pointer step, mostly with the values it has.
    await rerender({ block: blockOf(15) });
    await fireEvent.click(element);
    expect(onClick).not.toHaveBeenCalled();
    await rerender({ isResizing: false });
    await fireEvent.click(element);
    expect(onClick).toHaveBeenCalledWith('b1');
  });

  test.each([
    ['top', 300, 240, false],
    ['bottom', 300, 360, false],
    ['bottom', 300, 304, true],
  ])(
    'a press on the %s handle at %d px released at %d px without changing the block opens it: %s',
    async (handle, pressY, releaseY, opens) => {
      const { element, rerender, onClick } = mount();
      const grip = element.querySelector(`.resize-handle.${handle}`) as HTMLElement;
      await fireEvent.mouseDown(grip, { clientY: pressY });
      await rerender({ isResizing: true });
      await rerender({ isResizing: false });
      await fireEvent.click(element, { clientY: releaseY });
      expect(onClick).toHaveBeenCalledTimes(opens ? 1 : 0);
      // The next click, without a handle press before it, opens the block.
      await fireEvent.click(element, { clientY: releaseY });
      expect(onClick).toHaveBeenCalledTimes(opens ? 2 : 1);
    },
  );

  test('the guard of an ended gesture goes away with the view', async () => {
    const { rerender, unmount } = mount();
    await rerender({ isResizing: true });
    await rerender({ block: blockOf(75) });
    await rerender({ isResizing: false });
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('TimeBlock keys', () => {
  test.each([['Enter'], [' ']])('%j on the block opens it and is not left to scroll', (key) => {
    const { element, onClick } = mount();
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
    element.dispatchEvent(event);
    expect(onClick).toHaveBeenCalledWith('b1');
    expect(event.defaultPrevented).toBe(true);
  });

  test.each([
    ['another key', { key: 'a' }],
    ['Enter with Ctrl', { key: 'Enter', ctrlKey: true }],
  ])('%s goes on to the page', (_case, init) => {
    const { element, onClick } = mount();
    const event = new KeyboardEvent('keydown', { ...init, bubbles: true, cancelable: true });
    element.dispatchEvent(event);
    expect(onClick).not.toHaveBeenCalled();
    expect(event.defaultPrevented).toBe(false);
  });

  test('Enter that answers the question shown over the board does not also open the block', async () => {
    render(ConfirmDialog);
    const { element, onClick } = mount();
    element.focus();
    const answer = confirm({ title: 'File Changed on Disk', message: 'Overwrite it?' });
    flushSync();
    const event = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true });
    element.dispatchEvent(event);
    await expect(answer).resolves.toBe(true);
    expect(onClick).not.toHaveBeenCalled();
  });

  test('a key on a resize handle does not open the block', () => {
    const { element, onClick } = mount();
    const handle = element.querySelector('.resize-handle.top') as HTMLElement;
    handle.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    expect(onClick).not.toHaveBeenCalled();
  });
});
