import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { beforeAll, describe, expect, test, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '$core/testing/fakeHost';
import { getHasOpenedBefore, initAppConfig, setHasOpenedBefore } from '$core/appConfigStore.svelte';
import TutorialOverlay from './TutorialOverlay.svelte';

let host: FakeHost;

beforeAll(async () => {
  host = installFakeHost();
  await initAppConfig();
});

function overlay(): HTMLElement {
  const element = document.querySelector<HTMLElement>('.tutorial-overlay');
  if (!element) throw new Error('no tutorial');
  return element;
}

describe('TutorialOverlay', () => {
  test('walks 1 / 7 to 7 / 7, and the click on the last card stores the flag', async () => {
    await setHasOpenedBefore(false);
    host.files.clear();
    const onComplete = vi.fn();
    render(TutorialOverlay, { onComplete });

    expect(screen.getByText('1 / 7')).toBeTruthy();
    expect(document.querySelector('.tutorial-title')?.textContent).toBe('Welcome to Dayloom');
    for (let click = 0; click < 6; click += 1) await fireEvent.click(overlay());

    expect(screen.getByText('7 / 7')).toBeTruthy();
    expect(document.querySelector('.tutorial-title')?.textContent).toBe('Ready to Go!');
    expect(document.querySelectorAll('.progress-dot.completed')).toHaveLength(6);
    expect(document.querySelectorAll('.progress-dot')[6]?.classList.contains('active')).toBe(true);
    expect(onComplete).not.toHaveBeenCalled();

    await fireEvent.click(overlay());
    await waitFor(() => expect(onComplete).toHaveBeenCalledOnce());
    expect(getHasOpenedBefore()).toBe(true);
    expect(host.text(`${host.appDataDirectory}/config.json`)).toBe(
      '{\n  "windowState": null,\n  "recentProjects": [],\n  "hasOpenedBefore": true\n}',
    );
  });

  test('"Skip Tutorial" finishes from any step without counting as an advance', async () => {
    await setHasOpenedBefore(false);
    const onComplete = vi.fn();
    render(TutorialOverlay, { onComplete });
    await fireEvent.click(overlay());
    await fireEvent.click(overlay());
    await fireEvent.click(screen.getByText('Skip Tutorial'));

    expect(screen.getByText('3 / 7')).toBeTruthy();
    await waitFor(() => expect(onComplete).toHaveBeenCalledOnce());
    expect(getHasOpenedBefore()).toBe(true);
  });

  test('a failed write still completes the tutorial for this run', async () => {
    await setHasOpenedBefore(false);
    host.failOnce('storeTextFile', 'failed to open file at path: x with error: denied');
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const onComplete = vi.fn();
    render(TutorialOverlay, { onComplete });
    await fireEvent.click(screen.getByText('Skip Tutorial'));

    await waitFor(() => expect(onComplete).toHaveBeenCalledOnce());
    expect(getHasOpenedBefore()).toBe(true);
    expect(error).toHaveBeenCalledWith('Failed to persist app config:', expect.any(String));
    error.mockRestore();
  });

  test('"Skip Tutorial" takes the focus when the overlay opens and keeps it under Tab', async () => {
    await setHasOpenedBefore(false);
    render(TutorialOverlay, { onComplete: vi.fn() });
    const skip = screen.getByText('Skip Tutorial');
    await waitFor(() => expect(document.activeElement).toBe(skip));
    for (const shiftKey of [false, true]) {
      const tab = new KeyboardEvent('keydown', { key: 'Tab', shiftKey, cancelable: true });
      window.dispatchEvent(tab);
      expect(tab.defaultPrevented).toBe(true);
      expect(document.activeElement).toBe(skip);
    }
  });
});
