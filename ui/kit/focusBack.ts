/**
 * Gives the keyboard focus back to a control that had it before a panel, a menu or a list took
 * it. A plain `focus()` also scrolls the control's scroll areas to bring it into view; the
 * control is where the user left it, and a tall one such as a track area would be scrolled to
 * its top, under the board's sticky header. `focusBack(trackArea)` moves the focus and nothing
 * else.
 */
export function focusBack(element: HTMLElement | null | undefined): void {
  element?.focus({ preventScroll: true });
}
