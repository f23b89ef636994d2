import { beforeEach, describe, expect, test, vi } from 'vitest';
import type { WindowState } from '$core/appConfigStore.svelte';
import { installWindowHost, type WindowHost } from './testing/windowHost';

const settings = vi.hoisted(() => ({
  ready: Promise.resolve(),
  windowState: null as WindowState | null,
  saved: [] as WindowState[],
}));

vi.mock('$core/appConfigStore.svelte', () => ({
  whenAppConfigReady: () => settings.ready,
  getWindowState: () => settings.windowState,
  saveWindowState: async (state: WindowState) => void settings.saved.push(state),
}));

const { recordWindowState, restoreWindowState } = await import('./windowGeometry');

let win: WindowHost;

beforeEach(() => {
  win = installWindowHost();
  settings.ready = Promise.resolve();
  settings.windowState = null;
  settings.saved = [];
});

describe('restoreWindowState', () => {
  test('without saved geometry the window stays where the host put it', async () => {
    await expect(restoreWindowState()).resolves.toBe(false);
    expect(win.operations()).toEqual([]);
  });

  test('moves, then resizes, to the saved frame', async () => {
    settings.windowState = { x: 300, y: 200, width: 1000, height: 900, maximized: false };
    await restoreWindowState();
    expect(win.calls).toEqual([
      {
        operation: 'moveWindowTo',
        args: { label: 'main', value: { Physical: { x: 300, y: 200 } } },
      },
      {
        operation: 'resizeWindowTo',
        args: { label: 'main', value: { Physical: { width: 1000, height: 900 } } },
      },
    ]);
  });

  test('a saved maximized state maximizes and ignores the position and size', async () => {
    settings.windowState = { x: 300, y: 200, width: 1000, height: 900, maximized: true };
    await expect(restoreWindowState()).resolves.toBe(true);
    expect(win.operations()).toEqual(['maximizeWindow']);
  });

  test('a rejected move is logged and the resize skipped', async () => {
    settings.windowState = { x: 300, y: 200, width: 1000, height: 900, maximized: false };
    win.fail('moveWindowTo', 'window not found');
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await restoreWindowState();
    expect(win.operations()).toEqual(['moveWindowTo']);
    expect(error).toHaveBeenCalledWith('Failed to restore window state:', 'window not found');
    error.mockRestore();
  });

  test('settings that load slowly are waited for, however long they take', async () => {
    vi.useFakeTimers();
    let loaded: () => void = () => {};
    settings.ready = new Promise<void>((resolve) => (loaded = resolve));
    settings.windowState = { x: 1, y: 2, width: 900, height: 850, maximized: false };
    const restored = restoreWindowState();
    await vi.advanceTimersByTimeAsync(5000);
    expect(win.operations()).toEqual([]);
    loaded();
    await restored;
    vi.useRealTimers();
    expect(win.operations()).toEqual(['moveWindowTo', 'resizeWindowTo']);
  });
});

describe('recordWindowState', () => {
  test('queries position, size and state in turn and saves them', async () => {
    win.window = { x: -8, y: 12, width: 1400, height: 900, maximized: true };
    await recordWindowState();
    expect(win.operations()).toEqual(['queryOuterPosition', 'queryOuterSize', 'queryMaximized']);
    expect(settings.saved).toEqual([{ x: -8, y: 12, width: 1400, height: 900, maximized: true }]);
    expect(Object.keys(settings.saved[0] ?? {})).toEqual([
      'x',
      'y',
      'width',
      'height',
      'maximized',
    ]);
  });

  test('a failed query saves nothing', async () => {
    win.fail('queryOuterSize', 'window not found');
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await recordWindowState();
    expect(settings.saved).toEqual([]);
    expect(error).toHaveBeenCalledWith('Failed to save window state:', 'window not found');
    error.mockRestore();
  });
});
