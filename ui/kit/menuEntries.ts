/** The entries of a menu as the keyboard walks them, shared by a menu and its submenus. */
import { listFocusIndex } from './listKeys';

/** A menu's own entries, in order, without those of the submenus inside it. */
function entriesOf(menu: Element): HTMLElement[] {
  return Array.from(menu.querySelectorAll<HTMLElement>('[role="menuitem"]')).filter(
    (entry) => entry.closest('[role="menu"]') === menu,
  );
}

/** Puts the focus on a menu's first or last entry. */
export function focusEntry(menu: Element | null | undefined, key: 'Home' | 'End') {
  if (!menu) return;
  const entries = entriesOf(menu);
  const index = listFocusIndex(key, -1, entries.length, 'wrap');
  if (index !== null) entries[index]?.focus();
}

/**
 * A menu's keydown: the arrows, Home and End move the focus over its own entries, going round
 * at the ends. Keys of a submenu's entries bubble through the menu around it and are left alone.
 */
export function moveFocus(event: KeyboardEvent & { currentTarget: HTMLElement }) {
  const menu = event.currentTarget;
  const target = event.target as HTMLElement;
  if (target.closest('[role="menu"]') !== menu) return;
  const entries = entriesOf(menu);
  const index = listFocusIndex(event.key, entries.indexOf(target), entries.length, 'wrap');
  if (index === null) return;
  event.preventDefault();
  entries[index]?.focus();
}
