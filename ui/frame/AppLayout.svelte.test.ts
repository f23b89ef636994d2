import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { beforeAll, describe, expect, test } from 'vitest';
import { getHasOpenedBefore } from '$core/appConfigStore.svelte';
import { cancelConfirm, isConfirmOpen } from '$core/confirmStore.svelte';
import { addTrack, markSaved } from '$core/timetableStore.svelte';
import AppLayout from './AppLayout.svelte';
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
    await fireEvent.click(screen.getByText('Skip Tutorial'));
    await waitFor(() => expect(container.querySelector('.tutorial-overlay')).toBeNull());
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

  test('other keys pass untouched', () => {
    render(AppLayout);
    const event = new KeyboardEvent('keydown', { key: 's', bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(false);
  });
});
