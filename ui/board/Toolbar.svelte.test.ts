import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import {
  addRecentProject,
  clearRecentProjects,
  getRecentProjects,
  initAppConfig,
} from '$core/appConfigStore.svelte';
import {
  acceptConfirm,
  cancelConfirm,
  getConfirmOptions,
  isConfirmOpen,
  resetConfirm,
} from '$core/confirmStore.svelte';
import { installFakeHost, type FakeHost } from '$core/testing/fakeHost';
import { openStoredDocument, storedDocumentText } from '$core/testing/storedDocument';
import { hostOperationName, type HostBody } from '$core/hostClient';
import {
  addBlock,
  addTrack,
  clearCurrentFilePath,
  DEFAULT_CONFIG,
  deleteBlock,
  getConfig,
  getCurrentFilePath,
  markSaved,
  replaceDocument,
  setCurrentDay,
} from '$core/timetableStore.svelte';
import { navigateTo } from '$frame/navigation';
import { ANIMATE_AFTER_INPUT_MS } from '$kit/animateWhileInUse';
import { entry, menuButtons, openMenus, openSubmenu } from '$kit/testing/menuQueries';
import { describeMenuRules } from '$kit/testing/menuRules';
import Toolbar from './Toolbar.svelte';

vi.mock('$frame/navigation', () => ({ navigateTo: vi.fn(() => Promise.resolve()) }));

interface PendingCheck {
  path: string;
  answer(exists: boolean): void;
  refuse(text: string): void;
}

let host: FakeHost;
let settingsPath: string;
// While this is a list, existence checks wait in it until the test answers them.
let pendingChecks: PendingCheck[] | null = null;

beforeAll(async () => {
  host = installFakeHost();
  const fake = globalThis.hostBridge!;
  const fileExists = hostOperationName('fileExists');
  globalThis.hostBridge = {
    ...fake,
    invokeHost(name: string, body?: HostBody, options?: { headers?: Record<string, string> }) {
      const queue = pendingChecks;
      if (name !== fileExists || queue === null) return fake.invokeHost(name, body, options);
      const path = String((body as { path: string }).path);
      host.calls.push({ operation: 'fileExists', args: { path } });
      return new Promise((resolve, reject) => {
        queue.push({ path, answer: resolve, refuse: reject });
      });
    },
  };
  await initAppConfig();
  settingsPath = `${host.appDataDirectory}/config.json`;
});

beforeEach(async () => {
  resetConfirm();
  replaceDocument({
    config: { ...DEFAULT_CONFIG },
    tracks: [],
    blocks: [],
    days: ['Day 1'],
    currentDay: 'Day 1',
  });
  clearCurrentFilePath();
  markSaved();
  await clearRecentProjects();
  pendingChecks = null;
  host.calls = [];
  host.dialogAnswers = [];
  vi.mocked(navigateTo).mockClear();
});

function mounted() {
  const { container } = render(Toolbar);
  return { container, ...menuButtons(container) };
}

function submenuEntries(container: HTMLElement): HTMLElement[] {
  return Array.from(container.querySelectorAll<HTMLElement>('.submenu .dropdown-item'));
}

function checksOf(path: string): number {
  return host.calls.filter((call) => call.operation === 'fileExists' && call.args.path === path)
    .length;
}

/** Lets every answered check reach the view. */
function settled(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

const DOCUMENT = storedDocumentText();

describe('Toolbar: save marker and track count', () => {
  test('the save button shows "*" after a change or a zoom step and loses it after a save', async () => {
    const { container, saveButton } = mounted();
    expect(saveButton.textContent?.trim()).toBe('Save');
    addTrack('Stage 2');
    flushSync();
    expect(saveButton.textContent?.trim()).toBe('Save *');

    host.directories.add('/home/user/plans');
    host.dialogAnswers.push('/home/user/plans/festival.json');
    await fireEvent.click(saveButton);
    await fireEvent.click(entry('Save'));
    await waitFor(() => expect(saveButton.textContent?.trim()).toBe('Save'));
    expect(openMenus(container)).toBe(0);

    await fireEvent.click(screen.getByLabelText('Zoom in'));
    expect(saveButton.textContent?.trim()).toBe('Save *');
  });

  test.each([
    [0, '0 tracks'],
    [1, '1 track'],
    [2, '2 tracks'],
  ])('with %i tracks the count reads %s', (count, text) => {
    for (let i = 0; i < count; i++) addTrack(`Track ${i + 1}`);
    const { container } = mounted();
    expect(container.querySelector('.toolbar-section > .toolbar-label')?.textContent).toBe(text);
  });
});

describe('Toolbar: menu entries', () => {
  test.each([
    ['File', 'New', 'chooseFileToOpen', 'Unsaved Changes'],
    ['File', 'Open...', 'chooseFileToOpen', 'Open Timetable'],
    ['File', 'Import CSV...', 'chooseFileToOpen', 'Import from CSV'],
    ['Save', 'Save As...', 'chooseFileToSave', 'Save Timetable'],
    ['Save', 'Export CSV...', 'chooseFileToSave', 'Export to CSV'],
  ] as const)(
    '%s > %s starts its operation and closes the menu at once',
    async (menu, label, dialog, title) => {
      const { container, fileButton, saveButton } = mounted();
      if (label === 'New') addTrack('Unsaved');
      const release = host.hold(dialog);
      await fireEvent.click(menu === 'File' ? fileButton : saveButton);
      await fireEvent.click(entry(label));
      expect(openMenus(container)).toBe(0);
      if (label === 'New') {
        // The operation waits on its own question.
        expect(getConfirmOptions()?.confirmText).toBe('Create New');
        cancelConfirm();
      } else {
        await waitFor(() => expect(host.operations()).toContain(dialog));
        const call = host.calls.find((c) => c.operation === dialog);
        expect(call?.args).toMatchObject({ options: { title } });
        host.dialogAnswers.push(null);
      }
      release();
    },
  );

  test('shows the shortcuts beside their entries', async () => {
    const { fileButton, saveButton } = mounted();
    await fireEvent.click(fileButton);
    expect(entry('New').querySelector('.shortcut')?.textContent).toBe('Ctrl+N');
    expect(entry('Open...').querySelector('.shortcut')?.textContent).toBe('Ctrl+O');
    expect(entry('Import CSV...').querySelector('.shortcut')).toBeNull();
    await fireEvent.click(saveButton);
    expect(entry('Save As...').querySelector('.shortcut')?.textContent).toBe('Ctrl+Shift+S');
  });
});

describe('Toolbar: zoom', () => {
  test.each([
    [80, 'Zoom in', 100],
    [80, 'Zoom out', 60],
    [190, 'Zoom in', 200],
    [200, 'Zoom in', 200],
    [40, 'Zoom out', 40],
    [75, 'Zoom in', 95],
    [75, 'Zoom out', 55],
    [300, 'Zoom in', 200],
    [300, 'Zoom out', 280],
  ])('from a document stored with %i, "%s" gives %i', async (start, button, expected) => {
    expect(await openStoredDocument(host, { pixelsPerHour: start })).toBe(true);
    const { container } = mounted();
    const value = container.querySelector('.toolbar-value');
    expect(value?.textContent).toBe(`${start}px/hr`);
    await fireEvent.click(screen.getByLabelText(button));
    expect(getConfig().pixelsPerHour).toBe(expected);
    expect(value?.textContent).toBe(`${expected}px/hr`);
  });

  test('the slider writes its value at every movement', async () => {
    const { container } = mounted();
    const slider = screen.getByLabelText<HTMLInputElement>('Zoom');
    expect([slider.min, slider.max, slider.step, slider.value]).toEqual(['40', '200', '10', '80']);
    await fireEvent.input(slider, { target: { value: '130' } });
    expect(getConfig().pixelsPerHour).toBe(130);
    expect(container.querySelector('.toolbar-value')?.textContent).toBe('130px/hr');
  });
});

describe('Toolbar: recent documents', () => {
  test('lists the recent paths by name, most recent first, with the whole path as tooltip', async () => {
    await addRecentProject('D:\\plans\\festival.json');
    await addRecentProject('/home/ana/summit.json');
    const { container, fileButton } = mounted();
    await openSubmenu(fileButton);
    const entries = submenuEntries(container);
    expect(entries.map((e) => e.textContent?.trim())).toEqual([
      'summit.json',
      'festival.json',
      'Clear Recent',
    ]);
    expect(entries.map((e) => e.title)).toEqual([
      '/home/ana/summit.json',
      'D:\\plans\\festival.json',
      '',
    ]);
  });

  test('an empty list holds only the disabled "No recent projects"', async () => {
    const { container, fileButton } = mounted();
    await openSubmenu(fileButton);
    const entries = submenuEntries(container);
    expect(entries).toHaveLength(1);
    expect(entries[0]?.textContent?.trim()).toBe('No recent projects');
    expect(entries[0]?.classList.contains('disabled')).toBe(true);
  });

  test('checks the paths one after the other; a refused check leaves its entry shown as present', async () => {
    const paths = ['/plans/c.json', '/plans/b.json', '/plans/a.json'];
    for (const path of paths) await addRecentProject(path);
    const checks: PendingCheck[] = [];
    pendingChecks = checks;
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { container, fileButton } = mounted();
    await openSubmenu(fileButton);

    const missing = () => submenuEntries(container).filter((e) => e.classList.contains('missing'));
    expect(checks.map((c) => c.path)).toEqual(['/plans/a.json']);
    checks[0]?.answer(true);
    await waitFor(() => expect(checks).toHaveLength(2));
    expect(checks[1]?.path).toBe('/plans/b.json');
    checks[1]?.refuse('permission denied');
    await waitFor(() => expect(checks).toHaveLength(3));
    // Nothing is shown until every path has its answer.
    expect(missing()).toEqual([]);
    checks[2]?.answer(false);
    await waitFor(() => expect(missing().map((e) => e.title)).toEqual(['/plans/c.json']));
    expect(error).toHaveBeenCalledWith('Failed to check recent file:', 'permission denied');
    error.mockRestore();
  });

  test.each([
    ['the earlier check finishes last', [1, 0], true],
    ['the later check finishes last', [0, 1], false],
  ])('of two overlapping checks the last to finish decides: %s', async (_case, order, missing) => {
    await addRecentProject('/plans/a.json');
    const checks: PendingCheck[] = [];
    pendingChecks = checks;
    const { container, fileButton } = mounted();
    await openSubmenu(fileButton);
    await fireEvent.mouseLeave(container.querySelector('.submenu-anchor')!);
    await fireEvent.mouseEnter(entry('Open Recent'));
    expect(checks).toHaveLength(2);
    // The first opening finds the file gone, the second finds it again.
    const answers = [false, true];
    for (const index of order) {
      checks[index]?.answer(answers[index]!);
      await settled();
    }
    const [item] = submenuEntries(container);
    expect(item?.classList.contains('missing')).toBe(missing);
  });

  test('an entry clicked before its answer is opened, and the menus close after the open', async () => {
    host.files.set('/plans/a.json', new TextEncoder().encode(DOCUMENT));
    await addRecentProject('/plans/a.json');
    pendingChecks = [];
    const { container, fileButton } = mounted();
    await openSubmenu(fileButton);
    await fireEvent.click(submenuEntries(container)[0]!);
    await waitFor(() => expect(getCurrentFilePath()).toBe('/plans/a.json'));
    await waitFor(() => expect(openMenus(container)).toBe(0));
  });

  test.each([
    [true, []],
    [false, ['/plans/gone.json', '/plans/here.json']],
  ])('"File Not Found" answered %s', async (yes, remaining) => {
    host.files.set('/plans/here.json', new TextEncoder().encode(DOCUMENT));
    await addRecentProject('/plans/here.json');
    await addRecentProject('/plans/gone.json');
    const { container, fileButton } = mounted();
    await openSubmenu(fileButton);
    const gone = () => submenuEntries(container).find((e) => e.title === '/plans/gone.json');
    await waitFor(() => expect(gone()?.classList.contains('missing')).toBe(true));

    await fireEvent.click(gone()!);
    expect(getConfirmOptions()).toEqual({
      title: 'File Not Found',
      message: 'This file no longer exists. Remove it from recent projects?',
      confirmText: 'Remove',
      danger: true,
    });
    const checksBefore = checksOf('/plans/here.json');
    if (yes) acceptConfirm();
    else cancelConfirm();
    await settled();

    expect(getRecentProjects()).toEqual(yes ? ['/plans/here.json'] : remaining);
    expect(host.text(settingsPath)).toContain(yes ? '"/plans/here.json"' : '"/plans/gone.json"');
    if (yes) expect(host.text(settingsPath)).not.toContain('gone.json');
    // An answer by key leaves the submenu open; a removal checks the rest again.
    expect(submenuEntries(container).length).toBeGreaterThan(0);
    await waitFor(() => expect(checksOf('/plans/here.json')).toBe(checksBefore + (yes ? 1 : 0)));
    // Only the settings are read (again, before each of their writes); no document is opened.
    const reads = host.calls.filter((call) => call.operation === 'loadTextFile');
    expect(reads.every((call) => call.args.path === settingsPath)).toBe(true);
  });

  test.each([
    [true, []],
    [false, ['/plans/a.json']],
  ])('"Clear Recent" answered %s closes the menus', async (yes, remaining) => {
    await addRecentProject('/plans/a.json');
    const { container, fileButton } = mounted();
    await openSubmenu(fileButton);
    await fireEvent.click(entry('Clear Recent'));
    expect(getConfirmOptions()).toEqual({
      title: 'Clear Recent',
      message: 'Clear all recent projects?',
      confirmText: 'Clear All',
      danger: true,
    });
    if (yes) acceptConfirm();
    else cancelConfirm();
    await waitFor(() => expect(openMenus(container)).toBe(0));
    expect(getRecentProjects()).toEqual(remaining);
  });
});

describeMenuRules('Toolbar', () => render(Toolbar).container);

// How the menus answer the keys is the kit menu's (kit/Menu.svelte.test.ts); the toolbar gives
// them the confirmation question's claim on Escape.
describe('Toolbar: the menus and the question', () => {
  test('Escape leaves the menus to the question that an entry asks', async () => {
    await addRecentProject('/plans/a.json');
    const { container, fileButton } = mounted();
    await openSubmenu(fileButton);
    await fireEvent.click(entry('Clear Recent'));
    expect(isConfirmOpen()).toBe(true);
    await fireEvent.keyDown(window, { key: 'Escape' });
    expect(openMenus(container)).toBe(1);
    cancelConfirm();
    await waitFor(() => expect(openMenus(container)).toBe(0));

    await fireEvent.click(fileButton);
    await fireEvent.keyDown(window, { key: 'Escape' });
    expect(openMenus(container)).toBe(0);
  });
});

describe('Toolbar: About and Settings', () => {
  test('"Settings" goes to the settings page', async () => {
    mounted();
    await fireEvent.click(screen.getByText('Settings'));
    expect(navigateTo).toHaveBeenCalledWith('/settings');
  });

  test('the Settings button pulses with its callout while no day holds a block', () => {
    const track = addTrack('Main');
    const { container } = mounted();
    const wrapper = container.querySelector('.settings-wrapper')!;
    const hint = () => container.querySelector('.settings-hint')?.textContent;
    expect(wrapper.classList.contains('highlight')).toBe(true);
    expect(hint()).toBe('Set default table time');

    setCurrentDay('Day 2');
    const block = addBlock({
      trackId: track.id,
      title: 'Opening',
      startMinutes: 780,
      endMinutes: 840,
      status: 'planned',
    });
    setCurrentDay('Day 1');
    flushSync();
    expect(wrapper.classList.contains('highlight')).toBe(false);
    expect(hint()).toBeUndefined();

    deleteBlock(block.id);
    flushSync();
    expect(wrapper.classList.contains('highlight')).toBe(true);
    expect(hint()).toBe('Set default table time');
  });

  test('the pulse runs only while the window is in use', () => {
    vi.useFakeTimers();
    try {
      const { container } = mounted();
      const wrapper = container.querySelector('.settings-wrapper')!;
      expect(wrapper.classList.contains('in-use')).toBe(false);
      window.dispatchEvent(new Event('pointermove'));
      expect(wrapper.classList.contains('in-use')).toBe(true);
      vi.advanceTimersByTime(ANIMATE_AFTER_INPUT_MS);
      expect(wrapper.classList.contains('in-use')).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });

  test('"About" opens the About box, and its "Close" closes it', async () => {
    const { container } = mounted();
    await fireEvent.click(screen.getByText('About'));
    const about = container.ownerDocument.querySelector('.about-content');
    expect(about?.querySelector('.app-name')?.textContent).toBe('dayloom-app');
    await fireEvent.click(screen.getByText('Close'));
    await waitFor(() => expect(container.ownerDocument.querySelector('.about-content')).toBeNull());
  });
});
