import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, beforeAll, describe, expect, test, vi } from 'vitest';
import { getHasOpenedBefore } from '$core/appConfigStore.svelte';
import { cancelConfirm, isConfirmOpen } from '$core/confirmStore.svelte';
import { addTrack, markSaved } from '$core/timetableStore.svelte';
import AppLayout from './AppLayout.svelte';
import { ANIMATE_AFTER_INPUT_MS } from '$kit/animateWhileInUse';
import { installWindowHost, type WindowHost } from './testing/windowHost';

let win: WindowHost;

beforeAll(() => {
  win = installWindowHost();
});

describe('AppLayout', () => {
  test('loads the settings, then shows the tutorial until it is skipped', async () => {
    const { container } = render(AppLayout);
    expect(document.title).toBe('Dayloom');
    expect(container.querySelector('.app > .noise:first-child')).not.toBeNull();
    await waitFor(() => expect(container.querySelector('.tutorial-overlay')).not.toBeNull());
    const covered = () =>
      [...container.querySelectorAll<HTMLElement>('.titlebar, .app')].map((e) => e.inert);
    expect(covered()).toEqual([true, true]);
    await fireEvent.click(screen.getByText('Skip Tutorial'));
    await waitFor(() => expect(container.querySelector('.tutorial-overlay')).toBeNull());
    expect(covered()).toEqual([false, false]);
    expect(getHasOpenedBefore()).toBe(true);
  });

  test.each([
    [{ key: 's', ctrlKey: true }, 'chooseFileToSave'],
    [{ key: 'S', ctrlKey: true, shiftKey: true }, 'chooseFileToSave'],
    [{ key: 'o', ctrlKey: true, altKey: true }, 'chooseFileToOpen'],
    [{ key: 'O', ctrlKey: true, shiftKey: true }, 'chooseFileToOpen'],
  ])('%o starts %s and prevents the key', async (keys, operation) => {
    render(AppLayout);
    markSaved();
    win.host.calls = [];
    win.host.dialogAnswers = [null];
    const event = new KeyboardEvent('keydown', { ...keys, bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    await waitFor(() => expect(win.host.operations()).toEqual([operation]));
  });

  test('Ctrl+N with unsaved changes asks through the confirmation dialog', async () => {
    render(AppLayout);
    addTrack('Stage 2');
    await fireEvent.keyDown(document.body, { key: 'N', ctrlKey: true, shiftKey: true });
    await waitFor(() => expect(screen.getByText('Create New')).toBeTruthy());
    expect(isConfirmOpen()).toBe(true);
    cancelConfirm();
  });

  test('a save that the host refuses is shown over the whole window', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { container } = render(AppLayout);
    win.host.dialogAnswers = ['/home/user/plan.json'];
    win.fail(
      'storeTextFile',
      'failed to open file at path: /home/user/plan.json with error: denied',
    );
    await fireEvent.keyDown(document.body, { key: 's', ctrlKey: true });
    await waitFor(() => expect(screen.getByText('Could Not Save File')).toBeTruthy());
    // Outside the app area and the title bar, which the tutorial makes inert.
    const alert = screen.getByRole('alertdialog');
    expect(alert.closest('.app, .titlebar')).toBeNull();
    expect(container.contains(alert)).toBe(true);
    await fireEvent.click(screen.getByText('OK'));
    expect(screen.queryByRole('alertdialog')).toBeNull();
    win.fail('storeTextFile', null);
    vi.restoreAllMocks();
  });

  test('other keys pass untouched', () => {
    render(AppLayout);
    const event = new KeyboardEvent('keydown', { key: 's', bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(false);
  });
});

describe('the noise layer', () => {
  afterEach(() => {
    vi.useRealTimers();
    Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
  });

  function noise(container: HTMLElement): Element {
    const layer = container.querySelector('.noise');
    if (!layer) throw new Error('no noise layer');
    return layer;
  }

  test('holds still at rest and jitters from an input until a while after the last one', async () => {
    vi.useFakeTimers();
    const { container } = render(AppLayout);
    expect(noise(container).classList.contains('in-use')).toBe(false);

    await fireEvent.pointerMove(document.body);
    expect(noise(container).classList.contains('in-use')).toBe(true);
    vi.advanceTimersByTime(ANIMATE_AFTER_INPUT_MS - 10);
    await fireEvent.keyDown(document.body, { key: 'a' });
    vi.advanceTimersByTime(ANIMATE_AFTER_INPUT_MS - 10);
    expect(noise(container).classList.contains('in-use')).toBe(true);
    vi.advanceTimersByTime(10);
    expect(noise(container).classList.contains('in-use')).toBe(false);
  });

  test('stops when the window is hidden and ignores inputs meanwhile', async () => {
    const { container } = render(AppLayout);
    await fireEvent.wheel(document.body);
    expect(noise(container).classList.contains('in-use')).toBe(true);

    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    expect(noise(container).classList.contains('in-use')).toBe(false);
    await fireEvent.pointerDown(document.body);
    expect(noise(container).classList.contains('in-use')).toBe(false);
  });
});
