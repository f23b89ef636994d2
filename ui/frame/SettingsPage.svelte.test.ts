import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { getHasOpenedBefore, initAppConfig, setHasOpenedBefore } from '$core/appConfigStore.svelte';
import { toDocument } from '$core/documentFiles';
import {
  DEFAULT_BLOCK_DURATION,
  DEFAULT_CONFIG,
  getConfig,
  getDefaultBlockDuration,
  hasUnsavedChanges,
  markSaved,
  replaceDocument,
  setDefaultBlockDuration,
  updateConfig,
} from '$core/timetableStore.svelte';
import { navigateTo } from './navigation';
import SettingsPage from './SettingsPage.svelte';
import { installWindowHost, type WindowHost } from './testing/windowHost';
import TitleBar from './TitleBar.svelte';

vi.mock('./navigation', () => ({ navigateTo: vi.fn(() => Promise.resolve()) }));

let win: WindowHost;

beforeAll(async () => {
  win = installWindowHost();
  await initAppConfig();
});

beforeEach(() => {
  vi.mocked(navigateTo).mockClear();
  replaceDocument({ ...toDocument(), config: { ...DEFAULT_CONFIG } });
  setDefaultBlockDuration(DEFAULT_BLOCK_DURATION);
  markSaved();
});

function field(label: 'Start Hour' | 'Duration (hours)'): HTMLInputElement {
  return screen.getByLabelText(label);
}

function shownRange() {
  return { startHour: getConfig().startHour, endHour: getConfig().endHour };
}

/** Picks an option of the Select in the field with the label. */
async function choose(fieldLabel: string, optionLabel: string) {
  const formField = screen.getByText(fieldLabel).closest('.form-field') as HTMLElement;
  await fireEvent.click(formField.querySelector('.select-trigger') as HTMLElement);
  const option = [...formField.querySelectorAll('.select-option')].find(
    (element) => element.textContent?.trim() === optionLabel,
  );
  await fireEvent.click(option as HTMLElement);
}

function selectText(fieldLabel: string): string | undefined {
  const formField = screen.getByText(fieldLabel).closest('.form-field') as HTMLElement;
  return formField.querySelector('.select-value')?.textContent?.trim();
}

type Entry = ['Start Hour' | 'Duration (hours)', string];

describe('SettingsPage', () => {
  test('shows the header and the five sections with their texts', () => {
    const { container } = render(SettingsPage);
    expect(container.querySelector('.settings-header .back-btn')?.textContent?.trim()).toBe('Back');
    expect(container.querySelector('.back-btn path')?.getAttribute('d')).toBe(
      'M19 12H5M12 19l-7-7 7-7',
    );
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Settings');
    const titles = [...container.querySelectorAll('.settings-section-title')];
    expect(titles.map((title) => [title.tagName, title.textContent])).toEqual([
      ['H3', 'Default Time Range'],
      ['H3', 'Grid'],
      ['H3', 'Help'],
      ['H3', 'Known Issues'],
      ['H3', 'Roadmap'],
    ]);
    expect([field('Start Hour').min, field('Start Hour').max]).toEqual(['0', '47']);
    expect([field('Duration (hours)').min, field('Duration (hours)').max]).toEqual(['1', '24']);
    expect(container.querySelectorAll('.time-inputs .settings-input')).toHaveLength(2);
    expect(container.querySelector('.help-label')?.textContent).toBe('Tutorial');
    expect(container.querySelector('.help-description')?.textContent).toBe(
      'Learn how to use Dayloom',
    );
    const restart = screen.getByText('Restart Tutorial').closest('button');
    expect(restart?.className).toContain('btn-secondary');
    expect(restart?.className).toContain('btn-sm');
    expect(container.querySelector('.issue-label')?.textContent).toBe('Undo (Ctrl+Z)');
    expect(container.querySelector('.issue-description')?.textContent?.trim()).toBe(
      'Undo/redo functionality is not yet available. We are looking into it but it is not a priority at this time.',
    );
    expect(container.querySelector('.roadmap-label')?.textContent).toBe('Auto-Updater');
    expect(container.querySelector('.roadmap-description')?.textContent?.trim()).toBe(
      "We're working on an automatic update system so you can easily get new features and improvements without manually downloading new versions.",
    );
  });

  test('shows the store values and follows their changes', () => {
    render(SettingsPage);
    expect([field('Start Hour').value, field('Duration (hours)').value]).toEqual(['12', '12']);
    expect(selectText('Time Resolution')).toBe('15 minutes');
    expect(selectText('Default Block Duration')).toBe('1 hour');
    updateConfig({ startHour: 9, endHour: 17, timeResolution: 60 });
    setDefaultBlockDuration(30);
    flushSync();
    expect([field('Start Hour').value, field('Duration (hours)').value]).toEqual(['9', '8']);
    expect(selectText('Time Resolution')).toBe('60 minutes');
    expect(selectText('Default Block Duration')).toBe('30 minutes');
  });

  test.each<[string, number, number, Entry[]]>([
    [
      'start 8, then duration 6',
      8,
      14,
      [
        ['Start Hour', '8'],
        ['Duration (hours)', '6'],
      ],
    ],
    ['start 8', 8, 20, [['Start Hour', '8']]],
    ['duration 2.9', 12, 14, [['Duration (hours)', '2.9']]],
    ['start 50, above the arrows', 50, 62, [['Start Hour', '50']]],
    ['duration 30, above the arrows', 12, 42, [['Duration (hours)', '30']]],
    ['start 156, ending at 168', 156, 168, [['Start Hour', '156']]],
    ['start -1', 12, 24, [['Start Hour', '-1']]],
    ['an empty start', 12, 24, [['Start Hour', '']]],
    ['duration 0', 12, 24, [['Duration (hours)', '0']]],
    ['start 157, ending past 168', 12, 24, [['Start Hour', '157']]],
    ['duration 157, ending past 168', 12, 24, [['Duration (hours)', '157']]],
    ['start 100000000', 12, 24, [['Start Hour', '100000000']]],
    ['duration 100000000', 12, 24, [['Duration (hours)', '100000000']]],
  ])('%s gives the range %d to %d', async (_, startHour, endHour, entries) => {
    render(SettingsPage);
    for (const [label, text] of entries) {
      await fireEvent.change(field(label), { target: { value: text } });
    }
    expect(shownRange()).toEqual({ startHour, endHour });
    const [label, text] = entries.at(-1)!;
    const taken = startHour !== 12 || endHour !== 24;
    // A refused text stays in the field as typed; a taken one shows the store's value.
    expect(field(label).value).toBe(taken ? String(Number.parseInt(text, 10)) : text);
  });

  test('Enter commits the typed text without leaving the field', async () => {
    render(SettingsPage);
    const start = field('Start Hour');
    await fireEvent.input(start, { target: { value: '7' } });
    expect(shownRange()).toEqual({ startHour: 12, endHour: 24 });
    await fireEvent.keyDown(start, { key: 'Enter' });
    expect(shownRange()).toEqual({ startHour: 7, endHour: 19 });
  });

  test('a document whose resolution is not offered shows "Select..." until a choice is made', async () => {
    updateConfig({ timeResolution: 20 });
    render(SettingsPage);
    expect(selectText('Time Resolution')).toBe('Select...');
    await choose('Time Resolution', '30 minutes');
    expect(getConfig().timeResolution).toBe(30);
    expect(selectText('Time Resolution')).toBe('30 minutes');
  });

  test('"2 hours" sets the default block length for the run only', async () => {
    render(SettingsPage);
    await choose('Default Block Duration', '2 hours');
    expect(getDefaultBlockDuration()).toBe(120);
    expect(hasUnsavedChanges()).toBe(false);
    expect(JSON.stringify(toDocument())).not.toContain('120');
    expect(win.host.text(`${win.host.appDataDirectory}/config.json`) ?? '').not.toContain('120');

    // A restart begins with fresh modules: the length is kept nowhere.
    vi.resetModules();
    const restarted = await import('$core/timetableStore.svelte');
    expect(restarted.getDefaultBlockDuration()).toBe(60);
  });

  test.each<[string, boolean, () => Promise<unknown>]>([
    [
      'a new start hour',
      true,
      () => fireEvent.change(field('Start Hour'), { target: { value: '8' } }),
    ],
    [
      'a new duration',
      true,
      () => fireEvent.change(field('Duration (hours)'), { target: { value: '4' } }),
    ],
    ['a new resolution', true, () => choose('Time Resolution', '5 minutes')],
    [
      'the start it has',
      false,
      () => fireEvent.change(field('Start Hour'), { target: { value: '12' } }),
    ],
    [
      'the duration it has',
      false,
      () => fireEvent.change(field('Duration (hours)'), { target: { value: '12' } }),
    ],
    ['the resolution it has', false, () => choose('Time Resolution', '15 minutes')],
    ['a default block length', false, () => choose('Default Block Duration', '30 minutes')],
  ])('after %s the title bar marks the document unsaved: %s', async (_, marked, change) => {
    const { container } = render(TitleBar);
    render(SettingsPage);
    await change();
    flushSync();
    const title = container.querySelector('.titlebar-title')?.textContent;
    expect(title).toBe(marked ? '* Untitled - DAYLOOM' : 'Untitled - DAYLOOM');
  });

  test('"Back" goes to the timetable page', async () => {
    render(SettingsPage);
    await fireEvent.click(screen.getByText('Back'));
    expect(navigateTo).toHaveBeenCalledWith('/');
  });

  test('"Restart Tutorial" clears the flag, waits for the settings file, then goes to "/"', async () => {
    await setHasOpenedBefore(true);
    render(SettingsPage);
    const release = win.host.hold('storeTextFile');
    await fireEvent.click(screen.getByText('Restart Tutorial'));
    expect(getHasOpenedBefore()).toBe(false);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(navigateTo).not.toHaveBeenCalled();
    release();
    await waitFor(() => expect(navigateTo).toHaveBeenCalledWith('/'));
    const stored = JSON.parse(win.host.text(`${win.host.appDataDirectory}/config.json`) ?? '{}');
    expect(stored.hasOpenedBefore).toBe(false);
  });
});
