/**
 * How the File and Save menus open and close by pointer, run on any view that lays them out as
 * the toolbar does: the kit's own menu bar and the toolbar itself.
 */
import { fireEvent } from '@testing-library/svelte';
import { describe, expect, test } from 'vitest';
import { entry, menuButtons, openMenus, openSubmenu } from './menuQueries';

/** Runs the rules on the view that `mount` renders; it answers the view's container. */
export function describeMenuRules(view: string, mount: () => HTMLElement): void {
  function mounted() {
    const container = mount();
    return { container, ...menuButtons(container) };
  }

  /** An element of the page outside the view. */
  function elsewhere(): HTMLElement {
    const element = document.createElement('span');
    document.body.append(element);
    return element;
  }

  describe(`${view}: opening and closing the menus`, () => {
    test('File and Save never stay open together, and each button toggles its own', async () => {
      const { container, fileButton, saveButton } = mounted();
      await fireEvent.click(fileButton);
      expect(entry('New')).toBeTruthy();
      await fireEvent.click(saveButton);
      expect(openMenus(container)).toBe(1);
      expect(entry('Save As...')).toBeTruthy();
      await fireEvent.click(fileButton);
      expect(openMenus(container)).toBe(1);
      expect(entry('Import CSV...')).toBeTruthy();
      await fireEvent.click(fileButton);
      expect(openMenus(container)).toBe(0);
      await fireEvent.click(saveButton);
      await fireEvent.click(saveButton);
      expect(openMenus(container)).toBe(0);
    });

    test('File closes the submenu with its menu, and the menu opens again without it', async () => {
      const { container, fileButton } = mounted();
      await openSubmenu(fileButton);
      await fireEvent.click(fileButton);
      expect(openMenus(container)).toBe(0);
      await fireEvent.click(fileButton);
      expect(openMenus(container)).toBe(1);
      expect(container.querySelector('.submenu')).toBeNull();
      expect(entry('Open Recent').getAttribute('aria-expanded')).toBe('false');
    });

    test('the save button closes the File menu and its submenu', async () => {
      const { container, fileButton, saveButton } = mounted();
      await openSubmenu(fileButton);
      await fireEvent.click(saveButton);
      expect(openMenus(container)).toBe(1);
      expect(container.querySelector('.submenu')).toBeNull();
      expect(entry('Export CSV...')).toBeTruthy();
    });

    test('a click outside both drop-downs closes them; "Open Recent" and the submenu do not', async () => {
      const { container, fileButton } = mounted();
      await openSubmenu(fileButton);
      await fireEvent.click(entry('Open Recent'));
      await fireEvent.click(container.querySelector('.submenu')!);
      expect(container.querySelector('.submenu')).not.toBeNull();
      const outside = elsewhere();
      await fireEvent.click(outside);
      expect(openMenus(container)).toBe(0);
      outside.remove();
    });

    test('a click that another control keeps to itself still counts as outside', async () => {
      const { container, fileButton } = mounted();
      const other = document.createElement('button');
      other.addEventListener('click', (event) => event.stopPropagation());
      document.body.append(other);
      await fireEvent.click(fileButton);
      await fireEvent.click(other);
      expect(openMenus(container)).toBe(0);
      other.remove();
    });

    test('the submenu opens under the pointer and closes when it leaves the entry with the submenu', async () => {
      const { container, fileButton } = mounted();
      await openSubmenu(fileButton);
      expect(container.querySelector('.submenu')).not.toBeNull();
      await fireEvent.mouseLeave(entry('Open Recent'));
      expect(container.querySelector('.submenu')).not.toBeNull();
      await fireEvent.mouseLeave(container.querySelector('.submenu-anchor')!);
      expect(container.querySelector('.submenu')).toBeNull();
      expect(openMenus(container)).toBe(1);
    });
  });
}
