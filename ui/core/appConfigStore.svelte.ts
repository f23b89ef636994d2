/**
 * The per-user settings: window geometry, recent documents and whether the tutorial has been
 * seen, kept in "config.json" in the application-data directory and rewritten whole after
 * every change. Nothing is written at start.
 */
import { readJsonFile, writeJsonFile } from './fileIo';
import { APP_DATA_DIRECTORY, invokeHost, logFailure } from './hostClient';
import { applyRecentEdit, type RecentEdit } from './recentProjects';

export { MAX_RECENT_PROJECTS } from './recentProjects';

/** The window's outer frame in physical pixels. */
export interface WindowState {
  x: number;
  y: number;
  width: number;
  height: number;
  maximized: boolean;
}

export interface AppConfig {
  windowState: WindowState | null;
  /** Most recently saved or opened first, no two equal. */
  recentProjects: string[];
  hasOpenedBefore: boolean;
  /** Keys of the settings file that the program does not know are written back unchanged. */
  [key: string]: unknown;
}

export const DEFAULT_APP_CONFIG: Readonly<AppConfig> = Object.freeze({
  windowState: null,
  recentProjects: [],
  hasOpenedBefore: false,
});

const SETTINGS_FILE_NAME = 'config.json';

let appConfig = $state.raw<AppConfig>({ ...DEFAULT_APP_CONFIG });
let ready = $state(false);
let announceReady: () => void = () => {};
const readyOnce = new Promise<void>((resolve) => (announceReady = resolve));
let settingsPath: string | null = null;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * The settings a file holds, laid over the defaults. A `recentProjects` that is not a list of
 * texts is read as empty, so that saving and opening keep working.
 */
function settingsFromFile(stored: unknown): AppConfig {
  if (!isRecord(stored)) throw new Error(`${SETTINGS_FILE_NAME} does not hold a JSON object`);
  const settings: AppConfig = { ...DEFAULT_APP_CONFIG, ...stored } as AppConfig;
  settings.recentProjects = recentList(settings.recentProjects) ?? [];
  return settings;
}

/** Loads the settings file once; never rejects, and sets the ready flag however it ends. */
export async function initAppConfig(): Promise<void> {
  if (ready) return;
  try {
    const directory = await invokeHost('resolveAppDataDirectory', {
      directory: APP_DATA_DIRECTORY,
    });
    const path = `${directory}/${SETTINGS_FILE_NAME}`;
    settingsPath = path;
    if (!(await invokeHost('fileExists', { path: directory }))) {
      await invokeHost('makeDirectory', { path: directory, options: { recursive: true } });
    }
    if (await invokeHost('fileExists', { path })) {
      appConfig = settingsFromFile(await readJsonFile(path, 'settings'));
    }
  } catch (error) {
    logFailure('Failed to initialize app config:', error);
  }
  ready = true;
  announceReady();
}

/** Completes once the settings file has been loaded or its loading has failed. */
export function whenAppConfigReady(): Promise<void> {
  return readyOnce;
}

export function isAppConfigReady(): boolean {
  return ready;
}

export function getWindowState(): WindowState | null {
  return appConfig.windowState;
}

export function getRecentProjects(): string[] {
  return appConfig.recentProjects;
}

export function getHasOpenedBefore(): boolean {
  return appConfig.hasOpenedBefore;
}

/** A recent list of texts, or null for anything else. */
function recentList(value: unknown): string[] | null {
  return Array.isArray(value) && value.every((path) => typeof path === 'string') ? value : null;
}

/**
 * The recent list that the settings file holds now, or null when it holds none that can be
 * read (no file yet, or one that is not JSON): the write then takes this window's own list.
 */
async function recentListOnDisk(path: string): Promise<string[] | null> {
  try {
    const stored = await readJsonFile(path, 'settings');
    return isRecord(stored) ? recentList(stored.recentProjects) : null;
  } catch {
    return null;
  }
}

function sameList(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((entry, index) => entry === b[index]);
}

// Writes run one after the other, so each one reads the file after the one before it wrote.
let writes: Promise<void> = Promise.resolve();

/**
 * Writes the whole settings once their file's path is known; a failure is only logged. Another
 * window may have written the file meanwhile, so its recent list is read again just before the
 * write and `edit` (this window's change of the list, if any) is laid over it.
 */
export function persistAppConfig(edit?: RecentEdit): Promise<void> {
  const write = writes.then(async () => {
    if (settingsPath === null) return;
    try {
      const onDisk = await recentListOnDisk(settingsPath);
      const merged = onDisk && applyRecentEdit(onDisk, edit);
      // An unchanged list keeps its identity, so that nothing that shows it runs again.
      if (merged && !sameList(merged, appConfig.recentProjects)) {
        appConfig = { ...appConfig, recentProjects: merged };
      }
      await writeJsonFile(settingsPath, appConfig);
    } catch (error) {
      logFailure('Failed to persist app config:', error);
    }
  });
  writes = write;
  return write;
}

function change(patch: Partial<AppConfig>): Promise<void> {
  appConfig = { ...appConfig, ...patch };
  return persistAppConfig();
}

function changeRecent(edit: RecentEdit): Promise<void> {
  appConfig = { ...appConfig, recentProjects: applyRecentEdit(appConfig.recentProjects, edit) };
  return persistAppConfig(edit);
}

export function saveWindowState(windowState: WindowState): Promise<void> {
  return change({ windowState });
}

/** Puts the path first, without a second entry, keeping at most `MAX_RECENT_PROJECTS`. */
export function addRecentProject(path: string): Promise<void> {
  return changeRecent({ put: path });
}

/** Removes every entry equal to the path; the file is written even when none was. */
export function removeRecentProject(path: string): Promise<void> {
  return changeRecent({ remove: path });
}

export function clearRecentProjects(): Promise<void> {
  return changeRecent('clear');
}

export function setHasOpenedBefore(hasOpenedBefore: boolean): Promise<void> {
  return change({ hasOpenedBefore });
}
