/**
 * A stand-in for the host's window and event services in tests, laid over the core's fake host:
 * window operations act on a recorded window, everything else goes to the fake host.
 */
import { createHolds, installFakeHost, type FakeHost } from '$core/testing/fakeHost';
import type { HostBridge, WindowPosition, WindowSize } from '$core/hostClient';

export interface FakeWindow extends WindowPosition, WindowSize {
  maximized: boolean;
}

export interface WindowHost {
  host: FakeHost;
  window: FakeWindow;
  /** The window and event operations received, in order, with their arguments. */
  calls: { operation: string; args: Record<string, unknown> }[];
  /** Makes every later call of the operation reject with the text; null ends that. */
  fail(operation: string, text: string | null): void;
  /** Holds later calls of the operation until the returned function is called. */
  hold(operation: string): () => void;
  /** Delivers a size notification to every page callback subscribed to it. */
  resize(width: number, height: number): void;
  /** Delivers a close request, as the window manager's Close makes the host send one. */
  requestClose(): void;
  /** The names of the calls received; the subscriptions to close requests are left out. */
  operations(): string[];
}

const WINDOW_OPERATIONS = new Set([
  'queryMaximized',
  'queryOuterPosition',
  'queryOuterSize',
  'maximizeWindow',
  'moveWindowTo',
  'resizeWindowTo',
  'beginWindowMove',
  'minimizeWindow',
  'toggleWindowMaximized',
  'closeWindow',
  'showWindowMenu',
  'subscribeWindowResized',
  'unsubscribeWindowResized',
]);

export function installWindowHost(): WindowHost {
  const host = installFakeHost();
  const inner = globalThis.hostBridge as HostBridge;
  const failures = new Map<string, string>();
  const holds = createHolds<string>();
  const pageCallbacks = new Map<number, (payload: unknown) => void>();
  const subscriptions = new Map<number, { event: string; handler: number }>();
  let nextId = 1;

  const fake: WindowHost = {
    host,
    window: { x: 10, y: 20, width: 1280, height: 800, maximized: false },
    calls: [],
    fail(operation, text) {
      if (text === null) failures.delete(operation);
      else failures.set(operation, text);
    },
    hold: holds.hold,
    resize(width, height) {
      fake.window = { ...fake.window, width, height };
      notify('windowResized', { width, height });
    },
    requestClose: () => notify('windowCloseRequested', {}),
    operations: () =>
      fake.calls
        .filter((call) => call.args.event !== 'windowCloseRequested')
        .map((call) => call.operation),
  };

  function notify(event: string, payload: unknown): void {
    for (const [eventId, subscription] of subscriptions) {
      if (subscription.event !== event) continue;
      pageCallbacks.get(subscription.handler)?.({ event, id: eventId, payload });
    }
  }

  function answer(operation: string, args: Record<string, unknown>): unknown {
    const win = fake.window;
    switch (operation) {
      case 'queryMaximized':
        return win.maximized;
      case 'queryOuterPosition':
        return { x: win.x, y: win.y };
      case 'queryOuterSize':
        return { width: win.width, height: win.height };
      case 'maximizeWindow':
        fake.window = { ...win, maximized: true };
        return null;
      case 'toggleWindowMaximized':
        fake.window = { ...win, maximized: !win.maximized };
        return null;
      case 'moveWindowTo':
      case 'resizeWindowTo': {
        const { Physical } = args.value as { Physical: Partial<FakeWindow> };
        fake.window = { ...win, ...Physical };
        return null;
      }
      case 'subscribeWindowResized': {
        const eventId = nextId++;
        const event = args.event as string;
        subscriptions.set(eventId, { event, handler: args.handler as number });
        return eventId;
      }
      case 'unsubscribeWindowResized':
        subscriptions.delete(args.eventId as number);
        return null;
      default:
        return null;
    }
  }

  globalThis.hostBridge = {
    ...inner,
    async invokeHost(name, body, options) {
      const operation = name.slice(name.lastIndexOf('.') + 1);
      if (!WINDOW_OPERATIONS.has(operation)) return inner.invokeHost(name, body, options);
      const args = { ...(body as Record<string, unknown>) };
      fake.calls.push({ operation, args });
      await holds.passed(operation);
      const failure = failures.get(operation);
      if (failure !== undefined) throw failure;
      return answer(operation, args);
    },
    registerCallback(callback) {
      const id = nextId++;
      pageCallbacks.set(id, callback);
      return id;
    },
    unregisterListener(_event, eventId) {
      subscriptions.delete(eventId);
    },
  };
  return fake;
}
