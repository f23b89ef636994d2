/** The host's notification that the main window changed size. */
import {
  currentWindowLabel,
  invokeHost,
  logFailure,
  registerCallback,
  unregisterListener,
  WINDOW_RESIZED_EVENT,
} from '$core/hostClient';

/**
 * Calls `onResized` on every size change of the window until the returned function ends the
 * subscription. Completes with null when the subscription failed.
 */
export async function subscribeWindowResized(onResized: () => void): Promise<(() => void) | null> {
  try {
    const handler = registerCallback(() => onResized(), false);
    const eventId = await invokeHost('subscribeWindowResized', {
      event: WINDOW_RESIZED_EVENT,
      target: { kind: 'Window', label: currentWindowLabel() },
      handler,
    });
    return () => {
      unregisterListener(WINDOW_RESIZED_EVENT, eventId);
      invokeHost('unsubscribeWindowResized', { event: WINDOW_RESIZED_EVENT, eventId }).catch(
        (error: unknown) => logFailure('Failed to unsubscribe from window resize:', error),
      );
    };
  } catch (error) {
    logFailure('Failed to subscribe to window resize:', error);
    return null;
  }
}
