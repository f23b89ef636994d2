/** The host's notifications about the main window: its size changed, a close was asked of it. */
import {
  currentWindowLabel,
  invokeHost,
  logFailure,
  registerCallback,
  unregisterListener,
  WINDOW_CLOSE_REQUESTED_EVENT,
  WINDOW_RESIZED_EVENT,
} from '$core/hostClient';

type WindowEvent = typeof WINDOW_RESIZED_EVENT | typeof WINDOW_CLOSE_REQUESTED_EVENT;

const FAILURE_NAMES: Record<WindowEvent, string> = {
  [WINDOW_RESIZED_EVENT]: 'window resize',
  [WINDOW_CLOSE_REQUESTED_EVENT]: 'close requests',
};

/**
 * Calls `onEvent` on every notification of `event` until the returned function ends the
 * subscription. Completes with null when the subscription failed.
 */
async function subscribeWindowEvent(
  event: WindowEvent,
  onEvent: () => void,
): Promise<(() => void) | null> {
  const what = FAILURE_NAMES[event];
  try {
    const handler = registerCallback(() => onEvent(), false);
    const eventId = await invokeHost('subscribeWindowResized', {
      event,
      target: { kind: 'Window', label: currentWindowLabel() },
      handler,
    });
    return () => {
      unregisterListener(event, eventId);
      invokeHost('unsubscribeWindowResized', { event, eventId }).catch((error: unknown) =>
        logFailure(`Failed to unsubscribe from ${what}:`, error),
      );
    };
  } catch (error) {
    logFailure(`Failed to subscribe to ${what}:`, error);
    return null;
  }
}

/** Calls `onResized` on every size change of the window. */
export function subscribeWindowResized(onResized: () => void): Promise<(() => void) | null> {
  return subscribeWindowEvent(WINDOW_RESIZED_EVENT, onResized);
}

/**
 * Calls `onRequest` whenever a close is asked of the window from outside the page (the window
 * manager's Close, Alt+F4). While the page listens, the host leaves the closing to it.
 */
export function subscribeCloseRequests(onRequest: () => void): Promise<(() => void) | null> {
  return subscribeWindowEvent(WINDOW_CLOSE_REQUESTED_EVENT, onRequest);
}
