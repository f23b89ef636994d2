import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import {
  acceptConfirm,
  cancelConfirm,
  getConfirmOptions,
  resetConfirm,
} from '$core/confirmStore.svelte';
import { installFakeHost, type FakeHost } from '$core/testing/fakeHost';
import { openStoredDocument } from '$core/testing/storedDocument';
import {
  DEFAULT_CONFIG,
  addBlock,
  addTrack,
  getAllBlocks,
  getConfig,
  getCurrentDay,
  getDays,
  getEditingBlockId,
  getTracks,
  hasUnsavedChanges,
  isBlockEditorOpen,
  markSaved,
  openBlockEditor,
  openNewBlockEditor,
  replaceDocument,
} from '$core/timetableStore.svelte';
import ConfirmDialog from '$frame/ConfirmDialog.svelte';
import TimetablePage from './TimetablePage.svelte';

let host: FakeHost;

beforeAll(() => {
  host = installFakeHost();
});

function resetDocument(days = ['Day 1']) {
  replaceDocument({
    config: { ...DEFAULT_CONFIG },
    tracks: [],
    blocks: [],
    days,
    currentDay: days[0] ?? 'Day 1',
  });
  markSaved();
}

beforeEach(() => {
  resetConfirm();
  resetDocument();
});

function mount() {
  const view = render(TimetablePage);
  render(ConfirmDialog);
  return view;
}

const dialogInput = () => document.querySelector<HTMLInputElement>('.dialog-input');
const confirmButton = () =>
  document.querySelector<HTMLButtonElement>(
    '.dialog-footer .btn-primary, .dialog-footer .btn-danger',
  );
const dialogTitle = () => document.querySelector('.dialog-title')?.textContent ?? null;

async function typeInDialog(text: string) {
  await fireEvent.input(dialogInput() as HTMLInputElement, { target: { value: text } });
}

describe('the page without tracks', () => {
  test('shows the empty state; the bar stays usable and Ctrl with the wheel has nowhere to act', async () => {
    const { container } = mount();
    expect(container.querySelector('.empty-state h2')?.textContent).toBe('No Tracks Yet');
    expect(container.querySelector('.empty-state p')?.textContent).toBe(
      'Open Settings to add tracks and get started.',
    );
    expect(container.querySelector('.timetable-section')).toBeNull();
    expect(container.querySelector('.day-tab.active')?.textContent?.trim()).toBe('Day 1');
    expect(container.querySelector('.day-tab')?.getAttribute('title')).toBe(
      'Double-click to rename',
    );
    await fireEvent.click(screen.getByRole('button', { name: 'Add Track' }));
    expect(dialogTitle()).toBe('Add Track');
  });

  test('adding a track brings the board, deleting the last one the empty state again', async () => {
    const { container } = mount();
    const track = addTrack('Main Stage');
    flushSync();
    expect(container.querySelector('.timetable-section .timetable')).not.toBeNull();
    expect(container.querySelector('.empty-state')).toBeNull();
    replaceDocument({
      config: getConfig(),
      tracks: [],
      blocks: [],
      days: ['Day 1'],
      currentDay: 'Day 1',
    });
    flushSync();
    expect(container.querySelector('.empty-state')).not.toBeNull();
    expect(track.name).toBe('Main Stage');
  });
  test('a file that names a day twice shows both tabs', () => {
    resetDocument(['Day 1', 'Day 1', 'Day 2']);
    const { container } = mount();
    const tabs = [...container.querySelectorAll('.day-tab')];
    expect(tabs.map((tab) => tab.textContent?.trim())).toEqual(['Day 1', 'Day 1', 'Day 2']);
    expect(tabs.map((tab) => tab.classList.contains('active'))).toEqual([true, true, false]);
  });
});

describe('"Add Track"', () => {
  test.each([
    ['  Main Stage  ', ['Main Stage']],
    ['   ', []],
  ])('%j adds %j', async (typed, names) => {
    mount();
    await fireEvent.click(screen.getByRole('button', { name: 'Add Track' }));
    expect(dialogInput()?.placeholder).toBe('Enter track name...');
    expect(dialogInput()?.value).toBe('');
    await typeInDialog(typed);
    expect(confirmButton()?.disabled).toBe(names.length === 0);
    await fireEvent.keyDown(dialogInput() as HTMLInputElement, { key: 'Enter' });
    expect(getTracks().map((t) => t.name)).toEqual(names);
    await waitFor(() => expect(dialogTitle()).toBe(names.length ? null : 'Add Track'));
  });

  test('a name another track has is added again', async () => {
    addTrack('Stage');
    mount();
    await fireEvent.click(screen.getByRole('button', { name: 'Add Track' }));
    await typeInDialog('Stage');
    await fireEvent.click(confirmButton() as HTMLButtonElement);
    expect(getTracks().map((t) => t.name)).toEqual(['Stage', 'Stage']);
  });

  test('50 ms after opening the field takes the focus', async () => {
    vi.useFakeTimers();
    try {
      mount();
      await fireEvent.click(screen.getByRole('button', { name: 'Add Track' }));
      await vi.advanceTimersByTimeAsync(49);
      expect(document.activeElement).not.toBe(dialogInput());
      await vi.advanceTimersByTimeAsync(1);
      expect(document.activeElement).toBe(dialogInput());
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('"Add Day"', () => {
  test('proposes the next number with its text selected and makes the new day current', async () => {
    mount();
    await fireEvent.click(screen.getByRole('button', { name: 'Add Day' }));
    const field = dialogInput() as HTMLInputElement;
    expect(field.value).toBe('Day 2');
    await waitFor(() => expect(document.activeElement).toBe(field));
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, 5]);
    await fireEvent.click(confirmButton() as HTMLButtonElement);
    expect(getDays()).toEqual(['Day 1', 'Day 2']);
    expect(getCurrentDay()).toBe('Day 2');
  });

  test('the new current day has its tab brought into view in the scrolled strip', async () => {
    const reveal = vi.spyOn(Element.prototype, 'scrollIntoView');
    mount();
    reveal.mockClear();
    await fireEvent.click(screen.getByRole('button', { name: 'Add Day' }));
    await fireEvent.click(confirmButton() as HTMLButtonElement);
    await waitFor(() => expect(reveal).toHaveBeenCalled());
    expect(reveal.mock.contexts).toEqual([screen.getByRole('button', { name: 'Day 2' })]);
    expect(reveal).toHaveBeenCalledWith({ block: 'nearest', inline: 'nearest' });
    reveal.mockRestore();
  });

  test('a new last day takes the strip to its end, where "Add Day" follows its tab', async () => {
    const scrolledTo = vi.spyOn(Element.prototype, 'scrollLeft', 'set');
    const width = vi.spyOn(Element.prototype, 'scrollWidth', 'get').mockReturnValue(1218);
    mount();
    scrolledTo.mockClear();
    await fireEvent.click(screen.getByRole('button', { name: 'Add Day' }));
    await fireEvent.click(confirmButton() as HTMLButtonElement);
    await waitFor(() => expect(scrolledTo).toHaveBeenCalled());
    expect(scrolledTo.mock.contexts).toEqual([document.querySelector('.day-tabs')]);
    expect(scrolledTo).toHaveBeenCalledWith(1218);

    // Choosing a day that is not the last scrolls only as far as its tab.
    scrolledTo.mockClear();
    const reveal = vi.spyOn(Element.prototype, 'scrollIntoView');
    await fireEvent.click(screen.getByRole('button', { name: 'Day 1' }));
    await waitFor(() => expect(reveal).toHaveBeenCalled());
    expect(scrolledTo).not.toHaveBeenCalled();
    reveal.mockRestore();
    scrolledTo.mockRestore();
    width.mockRestore();
  });

  test('a proposal that already exists stays refused until it is changed', async () => {
    resetDocument(['Day 1', 'Day 3']);
    mount();
    await fireEvent.click(screen.getByRole('button', { name: 'Add Day' }));
    expect(dialogInput()?.value).toBe('Day 3');
    expect(confirmButton()?.disabled).toBe(true);
    await fireEvent.keyDown(dialogInput() as HTMLInputElement, { key: 'Enter' });
    expect(getDays()).toEqual(['Day 1', 'Day 3']);
    await typeInDialog('Day 2');
    await fireEvent.keyDown(dialogInput() as HTMLInputElement, { key: 'Enter' });
    expect(getDays()).toEqual(['Day 1', 'Day 3', 'Day 2']);
  });
});

describe('the bar under the settings callout', () => {
  test('keeps its content clear of the callout while it shows, and only then', () => {
    const width = vi.spyOn(HTMLElement.prototype, 'offsetWidth', 'get').mockReturnValue(180);
    const track = addTrack('Main');
    const { container } = mount();
    const bar = container.querySelector<HTMLElement>('.page-actions') as HTMLElement;
    expect(container.querySelector('.settings-hint')).not.toBeNull();
    expect(bar.style.getPropertyValue('--hint-room')).toBe('192px');

    addBlock({
      trackId: track.id,
      title: 'Opening',
      startMinutes: 780,
      endMinutes: 840,
      status: 'planned',
    });
    flushSync();
    expect(container.querySelector('.settings-hint')).toBeNull();
    expect(bar.style.getPropertyValue('--hint-room')).toBe('');
    width.mockRestore();
  });
});

describe('"Rename Day"', () => {
  test('a double-click on another day selects it and offers its name', async () => {
    resetDocument(['Day 1', 'Day 2']);
    const { container } = mount();
    const second = container.querySelectorAll('.day-tab')[1] as HTMLElement;
    await fireEvent.click(second);
    await fireEvent.click(second);
    await fireEvent.dblClick(second);
    expect(getCurrentDay()).toBe('Day 2');
    expect(dialogTitle()).toBe('Rename Day');
    expect(dialogInput()?.value).toBe('Day 2');
    expect(dialogInput()?.placeholder).toBe('Enter new name...');
    expect(confirmButton()?.textContent?.trim()).toBe('Rename');
  });

  test.each([
    [' Day 2 ', ['Day 1', 'Day 2']],
    ['Day 1', ['Day 1', 'Day 2']],
    ['', ['Day 1', 'Day 2']],
    [' Saturday ', ['Day 1', 'Saturday']],
  ])('to %j leaves the days %j', async (typed, days) => {
    resetDocument(['Day 1', 'Day 2']);
    const { container } = mount();
    await fireEvent.dblClick(container.querySelectorAll('.day-tab')[1] as HTMLElement);
    await typeInDialog(typed);
    await fireEvent.keyDown(dialogInput() as HTMLInputElement, { key: 'Enter' });
    expect(getDays()).toEqual(days);
  });
});

describe('keys in a dialog field', () => {
  test('stay in the field: Escape does not close and Ctrl+S reaches no window listener', async () => {
    mount();
    const windowKeys = vi.fn();
    window.addEventListener('keydown', windowKeys);
    await fireEvent.click(screen.getByRole('button', { name: 'Add Day' }));
    await fireEvent.keyDown(dialogInput() as HTMLInputElement, { key: 'Escape' });
    await fireEvent.keyDown(dialogInput() as HTMLInputElement, { key: 's', ctrlKey: true });
    window.removeEventListener('keydown', windowKeys);
    expect(windowKeys).not.toHaveBeenCalled();
    expect(dialogTitle()).toBe('Add Day');
  });

  test('outside the field Escape closes the dialog without action', async () => {
    mount();
    await fireEvent.click(screen.getByRole('button', { name: 'Add Day' }));
    await fireEvent.keyDown(confirmButton() as HTMLButtonElement, { key: 'Escape' });
    await waitFor(() => expect(dialogTitle()).toBeNull());
    expect(getDays()).toEqual(['Day 1']);
  });
});

describe('"Delete Track"', () => {
  test('names the track in bold; Cancel keeps it, the confirm button deletes it with its blocks', async () => {
    const track = addTrack('Main Stage');
    addBlock({
      trackId: track.id,
      title: 'Set',
      startMinutes: 780,
      endMinutes: 840,
      status: 'planned',
    });
    const { container } = mount();
    const openQuestion = async () => {
      if (!container.querySelector('.delete-track-btn')) {
        await fireEvent.click(container.querySelector('.settings-btn') as HTMLElement);
      }
      await fireEvent.click(container.querySelector('.delete-track-btn') as HTMLElement);
    };
    await openQuestion();
    expect(dialogTitle()).toBe('Delete Track');
    expect(document.querySelector('.dialog-body strong')?.textContent).toBe('Main Stage');
    expect(document.querySelector('.dialog-body .dialog-message')?.textContent?.trim()).toBe(
      'Are you sure you want to delete Main Stage? This will also delete all blocks in this track.',
    );
    await fireEvent.click(document.querySelector('.dialog-footer .btn-ghost') as HTMLElement);
    expect(getTracks()).toHaveLength(1);
    await waitFor(() => expect(dialogTitle()).toBeNull());
    await openQuestion();
    await fireEvent.click(confirmButton() as HTMLButtonElement);
    expect(getTracks()).toEqual([]);
    expect(getAllBlocks()).toEqual([]);
  });
});

describe('the block editor', () => {
  test('saving a new block adds it with its keys in document order and closes the editor', async () => {
    const track = addTrack('Main Stage');
    mount();
    openNewBlockEditor(track.id, 780, 45);
    flushSync();
    await fireEvent.input(screen.getByLabelText('Title'), { target: { value: ' Opening ' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    const [block] = getAllBlocks();
    expect(Object.keys(block ?? {})).toEqual([
      'id',
      'trackId',
      'title',
      'startMinutes',
      'endMinutes',
      'status',
      'day',
    ]);
    expect(block).toMatchObject({ title: 'Opening', startMinutes: 780, endMinutes: 825 });
    expect(isBlockEditorOpen()).toBe(false);
  });

  test('saving an edited block updates it in place', async () => {
    const track = addTrack('Main Stage');
    const block = addBlock({
      trackId: track.id,
      title: 'Set',
      startMinutes: 780,
      endMinutes: 840,
      status: 'planned',
      meta: 'Doors',
    });
    mount();
    openBlockEditor(block.id);
    flushSync();
    await fireEvent.input(screen.getByLabelText('Meta Text'), { target: { value: '  ' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(getAllBlocks()).toEqual([
      {
        id: block.id,
        trackId: track.id,
        title: 'Set',
        startMinutes: 780,
        endMinutes: 840,
        status: 'planned',
        day: 'Day 1',
      },
    ]);
    expect(getEditingBlockId()).toBeNull();
  });

  test.each([
    [false, 1],
    [true, 0],
  ])('"Delete Block" answered %s leaves %d blocks and closes the editor', async (yes, left) => {
    const track = addTrack('Main Stage');
    const block = addBlock({
      trackId: track.id,
      title: 'Set',
      startMinutes: 780,
      endMinutes: 840,
      status: 'planned',
    });
    const { container } = mount();
    openBlockEditor(block.id);
    flushSync();
    await fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(getConfirmOptions()).toEqual({
      title: 'Delete Block',
      message: 'Are you sure you want to delete this block?',
      confirmText: 'Delete',
      danger: true,
    });
    // Until the answer the block is still marked as under edit.
    expect(getEditingBlockId()).toBe(block.id);
    expect(container.querySelector('.side-panel.open')).toBeNull();
    if (yes) acceptConfirm();
    else cancelConfirm();
    await waitFor(() => expect(getEditingBlockId()).toBeNull());
    expect(getAllBlocks()).toHaveLength(left);
  });
});

describe('zoom by the wheel', () => {
  function wheel(section: Element, init: WheelEventInit) {
    const event = new WheelEvent('wheel', { bubbles: true, cancelable: true, ...init });
    section.dispatchEvent(event);
    return event;
  }

  test.each([
    [80, -100, 100],
    [80, 100, 60],
    [80, 0, 100],
    [75, 1, 55],
    [75, -1, 95],
    [300, 1, 200],
    [300, -1, 200],
  ])(
    'from a document stored with %d a wheel movement of %d with Ctrl gives %d',
    async (from, deltaY, to) => {
      expect(await openStoredDocument(host, { pixelsPerHour: from })).toBe(true);
      const { container } = mount();
      const event = wheel(container.querySelector('.timetable-section') as Element, {
        ctrlKey: true,
        deltaY,
      });
      expect(event.defaultPrevented).toBe(true);
      expect(getConfig().pixelsPerHour).toBe(to);
      expect(hasUnsavedChanges()).toBe(true);
    },
  );

  test('without Ctrl the wheel keeps its default action and the zoom stays', () => {
    addTrack('Main Stage');
    const { container } = mount();
    const event = wheel(container.querySelector('.timetable-section') as Element, { deltaY: 100 });
    expect(event.defaultPrevented).toBe(false);
    expect(getConfig().pixelsPerHour).toBe(80);
  });

  test('outside the scroll area Ctrl and the wheel do nothing', () => {
    addTrack('Main Stage');
    const { container } = mount();
    const event = wheel(container.querySelector('.page-actions') as Element, {
      ctrlKey: true,
      deltaY: -100,
    });
    expect(event.defaultPrevented).toBe(false);
    expect(getConfig().pixelsPerHour).toBe(80);
  });
});
