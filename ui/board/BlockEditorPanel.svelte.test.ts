import { fireEvent, render, screen } from '@testing-library/svelte';
import { flushSync, type ComponentProps } from 'svelte';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { Block, BlockStatus, Track } from '$core/timetableTypes';
import { DEFAULT_CONFIG } from '$core/timetableStore.svelte';
import { commitPendingEdit, hasUnsavedWork } from '$core/unsavedWork';
import BlockEditorPanel from './BlockEditorPanel.svelte';

// CSV import stores whatever status text a file holds, the derived "conflict" among them.
const CONFLICT_READ_FROM_CSV = 'conflict' as BlockStatus;
const track: Track = { id: 't1', name: 'Main Stage', order: 0 };
const stored: Block = {
  id: 'b1',
  trackId: 't1',
  title: 'Opening',
  startMinutes: 780,
  endMinutes: 840,
  day: 'Day 1',
};

type Props = ComponentProps<typeof BlockEditorPanel>;

function mount(props: Partial<Props> = {}) {
  const callbacks = { onSave: vi.fn(), onDelete: vi.fn(), onClose: vi.fn() };
  const view = render(BlockEditorPanel, {
    open: true,
    config: { ...DEFAULT_CONFIG },
    tracks: [track],
    ...callbacks,
    ...props,
  });
  const panel = view.container.querySelector('.side-panel') as HTMLElement;
  return { ...view, ...callbacks, panel };
}

function field(label: string): HTMLInputElement {
  return screen.getByLabelText(label);
}

async function type(label: string, value: string) {
  await fireEvent.input(field(label), { target: { value } });
}

function errorLine(): string | null {
  return document.querySelector('.error-message')?.textContent ?? null;
}

afterEach(() => {
  vi.useRealTimers();
});

describe('BlockEditorPanel', () => {
  test('edit mode fills the form from the block and offers Delete', () => {
    const { panel } = mount({ block: { ...stored, meta: 'Doors', status: 'warning' } });
    expect(panel.classList.contains('open')).toBe(true);
    expect(screen.getByRole('heading').textContent).toBe('EDIT BLOCK');
    expect(field('Title').value).toBe('Opening');
    expect(field('Meta Text').value).toBe('Doors');
    expect([field('Start').value, field('End').value]).toEqual(['13:00', '14:00']);
    expect(panel.querySelector('.select-value')?.textContent?.trim()).toBe('Warning');
    expect(screen.getByText('Delete')).toBeTruthy();
  });

  test('add mode fills the proposed block and has no Delete', () => {
    mount({ defaultTrackId: 't1', defaultStartMinutes: 1110, defaultDuration: 30 });
    expect(screen.getByRole('heading').textContent).toBe('ADD BLOCK');
    expect(field('Title').value).toBe('');
    expect([field('Start').value, field('End').value]).toEqual(['18:30', '19:00']);
    expect(screen.queryByText('Delete')).toBeNull();
  });

  test('the title takes the focus 50 ms after filling, its text not selected', () => {
    vi.useFakeTimers();
    mount({ block: stored });
    const title = field('Title');
    vi.advanceTimersByTime(49);
    expect(document.activeElement).not.toBe(title);
    vi.advanceTimersByTime(1);
    expect(document.activeElement).toBe(title);
    expect(title.selectionStart).toBe(title.selectionEnd);
  });

  test('a stored "conflict" shows the placeholder and a red square, and is saved unchanged', async () => {
    const { panel, onSave } = mount({ block: { ...stored, status: CONFLICT_READ_FROM_CSV } });
    const shown = panel.querySelector('.select-value');
    expect(shown?.textContent?.trim()).toBe('Select...');
    expect(shown?.classList.contains('placeholder')).toBe(true);
    const square = panel.querySelector<HTMLElement>('.status-preview');
    expect(square?.style.background).toBe('rgb(255, 68, 68)');
    await fireEvent.click(screen.getByText('Save'));
    expect(onSave).toHaveBeenCalledWith(expect.objectContaining({ status: 'conflict' }));
  });

  test('choosing a status colours the square', async () => {
    const { panel } = mount({ block: stored });
    await fireEvent.click(panel.querySelector('.select-trigger') as HTMLElement);
    await fireEvent.click(screen.getByText('Confirmed'));
    expect(panel.querySelector<HTMLElement>('.status-preview')?.style.background).toBe(
      'rgb(0, 204, 102)',
    );
  });

  test('Save hands over the checked fields and hides the panel', async () => {
    const { panel, onSave, onClose } = mount({ defaultTrackId: 't1', defaultStartMinutes: 1380 });
    await type('Title', '  Late Set ');
    await type('Meta Text', '   ');
    await type('End', '00:00');
    await fireEvent.click(screen.getByText('Save'));
    expect(onSave).toHaveBeenCalledExactlyOnceWith({
      trackId: 't1',
      title: 'Late Set',
      startMinutes: 1380,
      endMinutes: 1440,
      status: 'planned',
    });
    expect(onClose).not.toHaveBeenCalled();
    expect(panel.classList.contains('open')).toBe(false);
    expect(document.querySelector('.panel-backdrop')).toBeNull();
  });

  test.each<[string, Record<string, string>, string]>([
    ['an empty title', { Title: ' ' }, 'Please enter a title'],
    ['an emptied start', { Start: '' }, 'Please enter a complete start time'],
    [
      'times outside the window',
      { Start: '10:00', End: '11:00' },
      'Time must be between 12:00 and 00:00',
    ],
  ])('a save with %s stays open with one message', async (_case, typed, message) => {
    const { panel, onSave } = mount({ block: stored });
    for (const [label, value] of Object.entries(typed)) await type(label, value);
    await fireEvent.click(screen.getByText('Save'));
    expect(errorLine()).toBe(message);
    expect(onSave).not.toHaveBeenCalled();
    expect(panel.classList.contains('open')).toBe(true);
    for (const [label, value] of Object.entries(typed)) expect(field(label).value).toBe(value);
  });

  test.each(['Title', 'Meta Text', 'Start', 'End'])(
    'Enter in %s saves and its default is prevented; Shift+Enter does nothing',
    async (label) => {
      const { onSave } = mount({ block: stored });
      await type(label, '1330');
      expect(await fireEvent.keyDown(field(label), { key: 'Enter', shiftKey: true })).toBe(true);
      expect(onSave).not.toHaveBeenCalled();
      // Not even a time field reads its text.
      expect(field(label).value).toBe('1330');
      expect(await fireEvent.keyDown(field(label), { key: 'Enter' })).toBe(false);
      expect(onSave).toHaveBeenCalledOnce();
    },
  );

  test('Escape leaves the panel open, and keys travel on to the page', async () => {
    const seen: string[] = [];
    const listener = (event: KeyboardEvent) => seen.push(event.key);
    window.addEventListener('keydown', listener);
    const { panel, onClose } = mount({ block: stored });
    await fireEvent.keyDown(field('Title'), { key: 'Escape' });
    await fireEvent.keyDown(field('Title'), { key: 's', ctrlKey: true });
    expect(panel.classList.contains('open')).toBe(true);
    expect(onClose).not.toHaveBeenCalled();
    await fireEvent.keyDown(field('Title'), { key: 'Enter' });
    window.removeEventListener('keydown', listener);
    expect(seen).toEqual(['Escape', 's', 'Enter']);
  });

  test.each([
    ['Cancel', () => screen.getByText('Cancel')],
    ['the close button', () => screen.getByRole('button', { name: 'Close' })],
    ['the backdrop', () => document.querySelector('.panel-backdrop') as HTMLElement],
  ])('%s hides the panel and calls onClose', async (_case, control) => {
    const { panel, onClose, onSave } = mount({ block: stored });
    await fireEvent.click(control());
    expect(onClose).toHaveBeenCalledOnce();
    expect(onSave).not.toHaveBeenCalled();
    expect(panel.classList.contains('open')).toBe(false);
  });

  test('Delete calls onDelete with the id and hides at once, without onClose', async () => {
    const { panel, onDelete, onClose } = mount({ block: stored });
    await fireEvent.click(screen.getByText('Delete'));
    expect(onDelete).toHaveBeenCalledExactlyOnceWith('b1');
    expect(onClose).not.toHaveBeenCalled();
    expect(panel.classList.contains('open')).toBe(false);
  });

  test('reopening fills the form afresh', async () => {
    const { rerender } = mount({ block: stored });
    await type('Title', 'Typed');
    await fireEvent.click(screen.getByText('Cancel'));
    await rerender({ open: true });
    expect(field('Title').value).toBe('Opening');
  });

  test('a block replaced while open refills the form and clears the error', async () => {
    const { rerender } = mount({ block: stored });
    await type('Title', '');
    await fireEvent.click(screen.getByText('Save'));
    expect(errorLine()).toBe('Please enter a title');
    await rerender({ block: { ...stored, title: 'Headliner', startMinutes: 1320 } });
    expect(field('Title').value).toBe('Headliner');
    expect(field('Start').value).toBe('22:00');
    expect(errorLine()).toBeNull();
  });

  test('a proposed block replaced while open refills the form', async () => {
    const { rerender } = mount({ defaultTrackId: 't1', defaultStartMinutes: 780 });
    await type('Title', 'Typed');
    await rerender({ defaultStartMinutes: 900 });
    expect([field('Title').value, field('Start').value]).toEqual(['', '15:00']);
  });

  test('a block that ceases to exist turns the panel to add mode and refuses to save', async () => {
    const { rerender, panel, onSave, onClose } = mount({ block: stored });
    await rerender({ block: null, tracks: [{ ...track, id: 't9' }] });
    expect(screen.getByRole('heading').textContent).toBe('ADD BLOCK');
    expect(screen.queryByText('Delete')).toBeNull();
    expect([field('Title').value, field('Start').value]).toEqual(['', '12:00']);
    await type('Title', 'Opening');
    await fireEvent.keyDown(field('Title'), { key: 'Enter' });
    expect(errorLine()).toBe('This block no longer exists');
    expect(onSave).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    expect(panel.classList.contains('open')).toBe(true);
  });

  test('a new block whose track was replaced is refused, keeping what was typed', async () => {
    const { rerender, panel, onSave } = mount({ defaultTrackId: 't1', defaultStartMinutes: 780 });
    await type('Title', 'Opening');
    await rerender({ tracks: [{ ...track, id: 't2' }] });
    await fireEvent.click(screen.getByText('Save'));
    expect(errorLine()).toBe('The track of this block no longer exists');
    expect(field('Title').value).toBe('Opening');
    expect(onSave).not.toHaveBeenCalled();
    expect(panel.classList.contains('open')).toBe(true);
  });

  test('a hidden panel lies out of reach and draws no backdrop', () => {
    const { panel } = mount({ open: false, block: stored });
    expect(panel.classList.contains('open')).toBe(false);
    expect(panel.inert).toBe(true);
    expect(document.querySelector('.panel-backdrop')).toBeNull();
  });
});

describe('the form as unsaved work', () => {
  test('counts only while the open form differs from how it was filled', async () => {
    mount({ block: stored });
    expect(hasUnsavedWork()).toBe(false);
    await type('Title', 'Headliner');
    expect(hasUnsavedWork()).toBe(true);
    await type('Title', 'Opening');
    expect(hasUnsavedWork()).toBe(false);
    await type('End', '14:15');
    expect(hasUnsavedWork()).toBe(true);
    await fireEvent.click(screen.getByText('Cancel'));
    expect(hasUnsavedWork()).toBe(false);
  });

  test('is committed through the panel Save, refused while a check fails', async () => {
    const { onSave, panel } = mount({ block: stored });
    await type('Title', ' ');
    expect(commitPendingEdit()).toBe(false);
    flushSync();
    expect(errorLine()).toBe('Please enter a title');
    await type('Title', 'Headliner');
    expect(commitPendingEdit()).toBe(true);
    expect(onSave).toHaveBeenCalledWith(expect.objectContaining({ title: 'Headliner' }));
    flushSync();
    expect(panel.classList.contains('open')).toBe(false);
    expect(commitPendingEdit()).toBe(true);
    expect(onSave).toHaveBeenCalledOnce();
  });

  test('is gone with the panel', async () => {
    const { unmount } = mount({ block: stored });
    await type('Title', 'Headliner');
    unmount();
    expect(hasUnsavedWork()).toBe(false);
  });
});

describe('BlockEditorPanel times as typed', () => {
  test('times typed in a row are read and saved by Enter in the field', async () => {
    const { onSave } = mount({ defaultTrackId: 't1', defaultStartMinutes: 780 });
    await type('Title', 'Talk');
    await type('Start', '1500');
    await fireEvent.blur(field('Start'));
    expect(field('Start').value).toBe('15:00');
    await type('End', '4pm');
    await fireEvent.keyDown(field('End'), { key: 'Enter' });
    expect(onSave).toHaveBeenCalledWith(
      expect.objectContaining({ startMinutes: 900, endMinutes: 960 }),
    );
  });

  test('a time that reads as none stays marked and the save is refused', async () => {
    const { onSave, panel } = mount({ block: stored });
    await type('End', 'later');
    await fireEvent.blur(field('End'));
    await fireEvent.click(screen.getByText('Save'));
    expect(field('End').getAttribute('aria-invalid')).toBe('true');
    expect(errorLine()).toBe('Please enter a complete end time');
    expect(onSave).not.toHaveBeenCalled();
    expect(panel.classList.contains('open')).toBe(true);
  });
});

describe('BlockEditorPanel focus', () => {
  // A track area, the opener of a new block, is taller than the board's scroll area: a focus
  // that scrolled to it would move the board.
  test.each(['Cancel', 'Save'])(
    'the control focused when the panel opened takes the focus back at %s, scrolling nothing',
    async (button) => {
      const opener = document.createElement('button');
      document.body.append(opener);
      opener.focus();
      const { rerender, onClose, onSave } = mount({ open: false, block: stored });
      await rerender({ open: true });
      field('Title').focus();
      const focus = vi.spyOn(opener, 'focus');
      await fireEvent.click(screen.getByText(button));
      expect(button === 'Save' ? onSave : onClose).toHaveBeenCalledOnce();
      expect(document.activeElement).toBe(opener);
      expect(focus).toHaveBeenCalledExactlyOnceWith({ preventScroll: true });
      opener.remove();
    },
  );

  // The engine ignores a focus() on an element out of the page, so the one sign of the opener
  // not being left alone is the call.
  test('an opener that is gone when the panel hides is left alone', async () => {
    const opener = document.createElement('button');
    document.body.append(opener);
    opener.focus();
    const { rerender } = mount({ open: false, block: stored });
    await rerender({ open: true });
    opener.remove();
    const focus = vi.spyOn(opener, 'focus');
    await fireEvent.click(screen.getByText('Save'));
    expect(focus).not.toHaveBeenCalled();
    expect(document.activeElement).not.toBe(opener);
  });
});
