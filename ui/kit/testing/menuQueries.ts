/** Finding and opening the kit's menus in component tests, as the keyboard and pointer do. */
import { fireEvent, screen } from '@testing-library/svelte';

/** The buttons of the first two menus in the view, in their order. */
export function menuButtons(container: HTMLElement) {
  const [first, second] = container.querySelectorAll<HTMLElement>('.dropdown > .btn');
  return { fileButton: first!, saveButton: second! };
}

export function entry(label: string): HTMLElement {
  return screen.getByRole('menuitem', { name: label });
}

/** How many menus are open (submenus not counted). */
export function openMenus(container: HTMLElement): number {
  return container.querySelectorAll('.dropdown-menu').length;
}

/** Opens the menu of the button and points at its "Open Recent" entry. */
export async function openSubmenu(fileButton: HTMLElement) {
  await fireEvent.click(fileButton);
  await fireEvent.mouseEnter(entry('Open Recent'));
}
