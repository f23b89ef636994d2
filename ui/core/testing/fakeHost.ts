/**
 * A stand-in for the native host in tests: it installs a `hostBridge` that answers the file,
 * path and dialog operations from memory and records every call it receives.
 */
import {
  CHANGED_ON_DISK,
  HOST_OPERATIONS,
  hostOperationName,
  type HostBody,
  type HostBridge,
  type HostOperation,
} from '../hostClient';

export interface HostCall {
  operation: HostOperation;
  args: Record<string, unknown>;
}

export interface FakeHost {
  /** File contents by path. */
  files: Map<string, Uint8Array>;
  directories: Set<string>;
  /** Every call in the order received. */
  calls: HostCall[];
  /** What the next dialogs answer, in order: a path, or null for a cancelled dialog. */
  dialogAnswers: (string | null)[];
  appDataDirectory: string;
  /** Where this window's copy of unsaved work lies; a test puts one there to be found. */
  recoveryCopyPath: string;
  /** Where a copy that could not be read is set aside. */
  asidePath: string;
  /** Makes every later call of the operation reject with the text. */
  fail(operation: HostOperation, text: string): void;
  /** Makes only the next call of the operation reject with the text. */
  failOnce(operation: HostOperation, text: string): void;
  /** Holds later calls of the operation until the returned function is called. */
  hold(operation: HostOperation): () => void;
  /** The operations called, in order. */
  operations(): HostOperation[];
  text(path: string): string | undefined;
}

const FULL_NAMES = new Map(
  HOST_OPERATIONS.map((operation) => [hostOperationName(operation), operation]),
);

// Stands for the size and digest: a file written with other bytes, by this page or by a test
// playing another program, holds something else.
function identityOf(bytes: Uint8Array | undefined): string | null {
  return bytes ? `content:${new TextDecoder().decode(bytes)}` : null;
}

function parentOf(path: string): string {
  return path.slice(0, Math.max(path.lastIndexOf('/'), 0));
}

/** Calls of held operations wait until the hold is released. */
export interface Holds<K> {
  /** Holds later calls of the operation until the returned function is called. */
  hold(operation: K): () => void;
  /** Completes when the operation is not (or no longer) held. */
  passed(operation: K): Promise<void> | undefined;
}

export function createHolds<K>(): Holds<K> {
  const holds = new Map<K, Promise<void>>();
  return {
    hold(operation) {
      let release = () => {};
      holds.set(operation, new Promise<void>((resolve) => (release = resolve)));
      return () => {
        holds.delete(operation);
        release();
      };
    },
    passed: (operation) => holds.get(operation),
  };
}

/** Installs a fresh fake host as the page's `hostBridge` and returns it. */
export function installFakeHost(): FakeHost {
  const failures = new Map<HostOperation, string>();
  const oneFailures = new Map<HostOperation, string>();
  const holds = createHolds<HostOperation>();
  const host: FakeHost = {
    files: new Map(),
    directories: new Set(['/home/user/.local/share']),
    calls: [],
    dialogAnswers: [],
    appDataDirectory: '/home/user/.local/share/com.keswold.dayloom',
    recoveryCopyPath: '/home/user/.local/share/com.keswold.dayloom/recovery/window.json',
    asidePath: '/home/user/.local/share/com.keswold.dayloom/recovery/window.unreadable.json',
    fail: (operation, text) => void failures.set(operation, text),
    failOnce: (operation, text) => void oneFailures.set(operation, text),
    hold: holds.hold,
    operations: () => host.calls.map((call) => call.operation),
    text(path) {
      const bytes = host.files.get(path);
      return bytes && new TextDecoder().decode(bytes);
    },
  };

  function answer(operation: HostOperation, args: Record<string, unknown>): unknown {
    const path = String(args.path);
    switch (operation) {
      case 'fileExists':
        return host.files.has(path) || host.directories.has(path);
      case 'makeDirectory':
        for (let dir = path; dir && !host.directories.has(dir); dir = parentOf(dir)) {
          host.directories.add(dir);
        }
        return null;
      case 'loadTextFile': {
        const bytes = host.files.get(path);
        if (!bytes) throw `failed to open file at path: ${path} with error: No such file`;
        return bytes.slice();
      }
      case 'storeTextFile': {
        if (!host.directories.has(parentOf(path))) {
          throw `failed to open file at path: ${path} with error: No such directory`;
        }
        const expected = args.expectedIdentity;
        const current = identityOf(host.files.get(path));
        if (expected !== undefined && current !== null && current !== expected) {
          throw `${CHANGED_ON_DISK}${path} holds other bytes than the page last read or wrote there; nothing was written`;
        }
        const bytes = (args.bytes as Uint8Array).slice();
        host.files.set(path, bytes);
        return expected === undefined ? null : identityOf(bytes);
      }
      case 'queryFileIdentity':
        return identityOf(host.files.get(path));
      case 'resolveAppDataDirectory':
        return host.appDataDirectory;
      case 'claimRecoveryCopy':
        host.directories.add(parentOf(host.recoveryCopyPath));
        return { path: host.recoveryCopyPath, found: host.files.has(host.recoveryCopyPath) };
      case 'removeRecoveryCopy':
        host.files.delete(host.recoveryCopyPath);
        return null;
      case 'setRecoveryCopyAside': {
        const bytes = host.files.get(host.recoveryCopyPath);
        if (!bytes) throw 'this window keeps no copy of unsaved work';
        host.files.delete(host.recoveryCopyPath);
        host.files.set(host.asidePath, bytes);
        return host.asidePath;
      }
      case 'chooseFileToOpen':
      case 'chooseFileToSave':
        if (host.dialogAnswers.length === 0) throw 'the test gave the dialog no answer';
        return host.dialogAnswers.shift();
      case 'queryMaximized':
      case 'queryOuterPosition':
      case 'queryOuterSize':
      case 'maximizeWindow':
      case 'moveWindowTo':
      case 'resizeWindowTo':
      case 'beginWindowMove':
      case 'minimizeWindow':
      case 'toggleWindowMaximized':
      case 'closeWindow':
      case 'showWindowMenu':
      case 'subscribeWindowResized':
      case 'unsubscribeWindowResized':
        throw `${operation} is not served by the fake host`;
    }
  }

  const bridge: HostBridge = {
    async invokeHost(
      name: string,
      body?: HostBody,
      options?: { headers?: Record<string, string> },
    ) {
      const operation = FULL_NAMES.get(name);
      if (!operation) throw `${name} not found`;
      const args: Record<string, unknown> =
        body instanceof Uint8Array
          ? {
              path: decodeURIComponent(options?.headers?.path ?? ''),
              bytes: body,
              ...(options?.headers?.['expected-identity'] !== undefined
                ? { expectedIdentity: options.headers['expected-identity'] }
                : {}),
            }
          : { ...body };
      host.calls.push({ operation, args });
      const oneFailure = oneFailures.get(operation);
      oneFailures.delete(operation);
      await holds.passed(operation);
      const failure = oneFailure ?? failures.get(operation);
      if (failure !== undefined) throw failure;
      return answer(operation, args);
    },
    registerCallback: () => 0,
    unregisterListener: () => {},
    currentWindowLabel: 'main',
  };
  globalThis.hostBridge = bridge;
  return host;
}
