/**
 * The one typed client of the host operations. Every page module reaches the host through
 * `invokeHost` here: the table below names each operation the pages call, the service that
 * answers it, its arguments and its answer, and the full names are formed in one place so
 * they match the host's permission set byte for byte.
 */

/** One entry of a file dialog's type list: `{ name: 'CSV', extensions: ['csv'] }`. */
export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface WindowPosition {
  x: number;
  y: number;
}

export interface WindowSize {
  width: number;
  height: number;
}

interface WindowArgs {
  label: string;
}

/** Arguments and answer of every host operation that the pages call. */
export interface HostOperations {
  fileExists: { args: { path: string }; result: boolean };
  makeDirectory: { args: { path: string; options: { recursive: boolean } }; result: void };
  loadTextFile: { args: { path: string }; result: Uint8Array };
  storeTextFile: { args: { path: string; bytes: Uint8Array }; result: void };
  /** What the file at the path holds (its size and a digest of its bytes); null for nothing. */
  queryFileIdentity: { args: { path: string }; result: string | null };
  resolveAppDataDirectory: { args: { directory: number }; result: string };
  /** `defaultPath`, when given, is the folder the dialog starts in. */
  chooseFileToOpen: {
    args: {
      options: { title: string; multiple: false; filters: FileFilter[]; defaultPath?: string };
    };
    result: string | null;
  };
  /** `defaultPath` is the suggested name, alone or inside the folder the dialog starts in. */
  chooseFileToSave: {
    args: { options: { title: string; defaultPath: string; filters: FileFilter[] } };
    result: string | null;
  };
  queryMaximized: { args: WindowArgs; result: boolean };
  queryOuterPosition: { args: WindowArgs; result: WindowPosition };
  queryOuterSize: { args: WindowArgs; result: WindowSize };
  maximizeWindow: { args: WindowArgs; result: void };
  moveWindowTo: { args: WindowArgs & { value: { Physical: WindowPosition } }; result: void };
  resizeWindowTo: { args: WindowArgs & { value: { Physical: WindowSize } }; result: void };
  beginWindowMove: { args: WindowArgs; result: void };
  minimizeWindow: { args: WindowArgs; result: void };
  toggleWindowMaximized: { args: WindowArgs; result: void };
  closeWindow: { args: WindowArgs; result: void };
  showWindowMenu: { args: WindowArgs; result: void };
  subscribeWindowResized: {
    args: { event: string; target: { kind: 'Window'; label: string }; handler: number };
    result: number;
  };
  unsubscribeWindowResized: { args: { event: string; eventId: number }; result: void };
}

export type HostOperation = keyof HostOperations;
export type HostArgs<N extends HostOperation> = HostOperations[N]['args'];
export type HostResult<N extends HostOperation> = HostOperations[N]['result'];

type HostService =
  'fileService' | 'dialogService' | 'pathService' | 'windowService' | 'eventService';

const SERVICE_OF: { readonly [N in HostOperation]: HostService } = {
  fileExists: 'fileService',
  makeDirectory: 'fileService',
  loadTextFile: 'fileService',
  storeTextFile: 'fileService',
  queryFileIdentity: 'fileService',
  resolveAppDataDirectory: 'pathService',
  chooseFileToOpen: 'dialogService',
  chooseFileToSave: 'dialogService',
  queryMaximized: 'windowService',
  queryOuterPosition: 'windowService',
  queryOuterSize: 'windowService',
  maximizeWindow: 'windowService',
  moveWindowTo: 'windowService',
  resizeWindowTo: 'windowService',
  beginWindowMove: 'windowService',
  minimizeWindow: 'windowService',
  toggleWindowMaximized: 'windowService',
  closeWindow: 'windowService',
  showWindowMenu: 'windowService',
  subscribeWindowResized: 'eventService',
  unsubscribeWindowResized: 'eventService',
};

/** Every host operation that the pages call. */
export const HOST_OPERATIONS = Object.keys(SERVICE_OF) as HostOperation[];

// Mirrors host/context/include/dayloom/context/operation_names.hpp byte for byte.
const SERVICE_PREFIX = 'host:';
const OPERATION_SEPARATOR = '.';

/** The notification of a change of the main window's size. */
export const WINDOW_RESIZED_EVENT = 'windowResized';

/** The notification that a close was asked of the main window from outside the page. */
export const WINDOW_CLOSE_REQUESTED_EVENT = 'windowCloseRequested';

/**
 * The full name that the host's permission set keys an operation by:
 * `hostOperationName('loadTextFile')` → "host:fileService.loadTextFile".
 */
export function hostOperationName(operation: HostOperation): string {
  return `${SERVICE_PREFIX}${SERVICE_OF[operation]}${OPERATION_SEPARATOR}${operation}`;
}

/** The `directory` code of `resolveAppDataDirectory` for the per-user application-data folder. */
export const APP_DATA_DIRECTORY = 1;

/** What the bridge sends: a record of named arguments, or the raw bytes of a body. */
export type HostBody = Record<string, unknown> | Uint8Array;

/**
 * The page bridge that the host installs into every page before its scripts run. Raw bytes
 * given to `invokeHost` are read while the call is on its way, so they must stay unchanged
 * until its promise settles.
 */
export interface HostBridge {
  invokeHost(
    name: string,
    body?: HostBody,
    options?: { headers?: Record<string, string> },
  ): Promise<unknown>;
  registerCallback(callback: (payload: unknown) => void, once: boolean): number;
  unregisterListener(event: string, eventId: number): void;
  currentWindowLabel: string;
}

declare global {
  var hostBridge: HostBridge | undefined;
}

function bridge(): HostBridge {
  const found = globalThis.hostBridge;
  if (!found) throw new Error('the host bridge is not available in this page');
  return found;
}

/** The label of the window that shows this page ("main"). */
export function currentWindowLabel(): string {
  return globalThis.hostBridge?.currentWindowLabel ?? 'main';
}

/** Registers a page callback that the host can run by its id, e.g. for notifications. */
export function registerCallback(callback: (payload: unknown) => void, once: boolean): number {
  return bridge().registerCallback(callback, once);
}

/** Stops delivering a notification to the page listener that a subscription registered. */
export function unregisterListener(event: string, eventId: number): void {
  bridge().unregisterListener(event, eventId);
}

/**
 * Calls a host operation and completes with its answer; a refused or failed operation rejects
 * with the host's error text.
 */
export async function invokeHost<N extends HostOperation>(
  operation: N,
  args: HostArgs<N>,
): Promise<HostResult<N>> {
  const name = hostOperationName(operation);
  if (operation === 'storeTextFile') {
    const { path, bytes } = args as HostArgs<'storeTextFile'>;
    await bridge().invokeHost(name, bytes, { headers: { path: encodeURIComponent(path) } });
    return undefined as HostResult<N>;
  }
  const answer = await bridge().invokeHost(name, args as Record<string, unknown>);
  if (operation === 'loadTextFile') return bytesFromAnswer(answer) as HostResult<N>;
  return answer as HostResult<N>;
}

/**
 * The bytes of a `loadTextFile` answer. The bridge carries raw bytes in both directions as a
 * `Uint8Array` (it does its own wire encoding), so this is the one place that checks the form.
 */
export function bytesFromAnswer(answer: unknown): Uint8Array {
  if (answer instanceof Uint8Array) return answer;
  throw new Error('the host answered a file read with something other than bytes');
}

/** The text of a host rejection or of an error thrown on the page. */
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/** Writes a failure to the diagnostic console as `prefix error`, e.g. "Failed to save JSON: …". */
export function logFailure(prefix: string, error: unknown): void {
  console.error(prefix, errorText(error));
}
