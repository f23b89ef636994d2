/**
 * Whether a key pressed in a text field is the Enter that confirms the field: Shift+Enter is no
 * confirmation and does nothing, and the Enter that ends an input method's composition belongs
 * to the composition. `isConfirmingEnter(Enter)` → true, `isConfirmingEnter(Shift+Enter)` → false.
 */
export function isConfirmingEnter(event: KeyboardEvent): boolean {
  return event.key === 'Enter' && !event.shiftKey && !event.isComposing;
}
