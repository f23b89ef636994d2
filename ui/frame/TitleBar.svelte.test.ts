import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { initAppConfig, saveWindowState } from '$core/appConfigStore.svelte';
import { dismissConfirm, getConfirmOptions } from '$core/confirmStore.svelte';
import { addTrack, markSaved } from '$core/timetableStore.svelte';
import { installWindowHost, type WindowHost } from './testing/windowHost';
import TitleBar from './TitleBar.svelte';

let win: WindowHost;

beforeAll(async () => {
  win = installWindowHost();
  await initAppConfig();
});

beforeEach(() => {
  win.calls = [];
  win.window = { x: 10, y: 20, width: 1280, height: 800, maximized: false };
  markSaved();
});

async function mounted() {
  const result = render(TitleBar);
  await waitFor(() => expect(win.operations()).toContain('subscribeWindowResized'));
  return result;
}

describe('TitleBar', () => {
  test('titles the document and marks unsaved changes', async () => {
    const { container } = await mounted();
    const title = container.querySelector('.titlebar-title');
    expect(title?.textContent).toBe('Untitled - DAYLOOM');
    addTrack('Stage 2');
    flushSync();
    expect(title?.textContent).toBe('* Untitled - DAYLOOM');
    markSaved('/plans/festival.json');
    flushSync();
    expect(title?.textContent).toBe('festival.json - DAYLOOM');
  });

  test('restores the saved maximized state and shows "Restore"', async () => {
    await saveWindowState({ x: 5, y: 5, width: 900, height: 800, maximized: true });
    await mounted();
    expect(win.operations()).toEqual([
      'queryMaximized',
      'maximizeWindow',
      'queryMaximized',
      'subscribeWindowResized',
    ]);
    await waitFor(() => expect(screen.getByLabelText('Restore')).toBeTruthy());
  });

  test('restores position and size, then follows resizes until it is removed', async () => {
    await saveWindowState({ x: 300, y: 200, width: 1000, height: 900, maximized: false });
    const { unmount } = await mounted();
    expect(win.window).toMatchObject({ x: 300, y: 200, width: 1000, height: 900 });
    expect(screen.getByLabelText('Maximize')).toBeTruthy();

    win.window = { ...win.window, maximized: true };
    win.resize(1920, 1080);
    await waitFor(() => expect(screen.getByLabelText('Restore')).toBeTruthy());

    unmount();
    expect(win.operations().at(-1)).toBe('unsubscribeWindowResized');
  });

  test("a close asked through the window manager runs the Close button's flow", async () => {
    const { unmount } = await mounted();
    addTrack('Stage 9');
    win.calls = [];
    win.requestClose();
    await waitFor(() => expect(getConfirmOptions()?.confirmText).toBe('Save & Close'));
    dismissConfirm();
    markSaved();
    // The backed-out close ends before the next request is taken.
    await new Promise((resolve) => setTimeout(resolve, 0));
    win.requestClose();
    await waitFor(() => expect(win.operations().at(-1)).toBe('closeWindow'));
    unmount();
    win.calls = [];
    win.requestClose();
    expect(win.operations()).toEqual([]);
  });

  test('a failed first query ends the mount steps', async () => {
    win.fail('queryMaximized', 'window not found');
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    render(TitleBar);
    await waitFor(() =>
      expect(error).toHaveBeenCalledWith('Failed to restore window state:', 'window not found'),
    );
    expect(win.operations()).toEqual(['queryMaximized']);
    error.mockRestore();
    win.fail('queryMaximized', null);
  });

  test.each([
    ['a primary press on the bar', '.titlebar-title', { button: 0 }, []],
    [
      'the second press of a double-click on the bar',
      '.titlebar',
      { button: 0, detail: 2 },
      ['toggleWindowMaximized', 'queryMaximized'],
    ],
    ['a secondary press on the bar', '.titlebar-title', { button: 2 }, ['showWindowMenu']],
    ['a middle press on the bar', '.titlebar-title', { button: 1 }, []],
    ['a press on a button', '.titlebar-btn.minimize', { button: 0 }, []],
    ['a double-click on a button', '.titlebar-btn.maximize', { button: 0, detail: 2 }, []],
    ['a secondary press on a button', '.titlebar-btn.close', { button: 2 }, []],
  ])('%s', async (_case, selector, init, operations) => {
    const { container } = await mounted();
    win.calls = [];
    await fireEvent.mouseDown(container.querySelector(selector) as Element, init);
    await waitFor(() => expect(win.operations()).toEqual(operations));
  });

  test.each([
    ['once the pointer travels 4 px', [{ screenX: 104, screenY: 98 }], ['beginWindowMove']],
    ['not while it travels less', [{ screenX: 103, screenY: 103 }], []],
    ['once only', [{ screenX: 110 }, { screenX: 130 }], ['beginWindowMove']],
    ['not after the button is up', [{ screenX: 101, buttons: 0 }, { screenX: 140 }], []],
  ])('a primary press on the bar moves the window %s', async (_, moves, operations) => {
    const { container } = await mounted();
    win.calls = [];
    const title = container.querySelector('.titlebar-title') as Element;
    await fireEvent.mouseDown(title, { button: 0, screenX: 100, screenY: 100 });
    for (const move of moves)
      await fireEvent.mouseMove(window, { screenY: 100, buttons: 1, ...move });
    expect(win.operations()).toEqual(operations);
  });

  test('minimize and maximize act on the window; their clicks stay on the buttons', async () => {
    await mounted();
    win.calls = [];
    const seen = vi.fn();
    window.addEventListener('click', seen);
    await fireEvent.click(screen.getByLabelText('Minimize'));
    await fireEvent.click(screen.getByLabelText('Maximize'));
    await waitFor(() => expect(screen.getByLabelText('Restore')).toBeTruthy());
    expect(win.operations()).toEqual(['minimizeWindow', 'toggleWindowMaximized', 'queryMaximized']);
    expect(seen).not.toHaveBeenCalled();
    window.removeEventListener('click', seen);
  });
});
