import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { describe, expect, test, vi } from 'vitest';
import MenuBar from './testing/MenuBar.svelte';
import { entry, menuButtons, openMenus, openSubmenu } from './testing/menuQueries';
import { describeMenuRules } from './testing/menuRules';

function mounted() {
  const { container } = render(MenuBar);
  return { container, ...menuButtons(container) };
}

describeMenuRules('Menu', () => render(MenuBar).container);

describe('Menu: by key and beside a question', () => {
  test('a menu opened by key closes the one open before it', async () => {
    const { container, fileButton, saveButton } = mounted();
    await fireEvent.click(fileButton);
    await fireEvent.keyDown(saveButton, { key: 'ArrowDown' });
    await waitFor(() => expect(document.activeElement).toBe(entry('Save')));
    expect(openMenus(container)).toBe(1);
    expect(fileButton.getAttribute('aria-expanded')).toBe('false');
  });

  test('Escape closes an open menu, but not while it answers the question', async () => {
    const { container, fileButton } = mounted();
    await openSubmenu(fileButton);
    await fireEvent.click(entry('Clear Recent'));
    await fireEvent.keyDown(window, { key: 'Escape' });
    expect(openMenus(container)).toBe(1);
    await fireEvent.click(screen.getByRole('button', { name: 'Answer' }));
    expect(openMenus(container)).toBe(0);

    await fireEvent.click(fileButton);
    await fireEvent.keyDown(window, { key: 'Escape' });
    expect(openMenus(container)).toBe(0);
  });

  test('Escape in the submenu closes the submenu alone, but not while it answers the question', async () => {
    const { container, fileButton } = mounted();
    await openSubmenu(fileButton);
    await fireEvent.click(entry('Clear Recent'));
    entry('a.json').focus();
    await fireEvent.keyDown(entry('a.json'), { key: 'Escape' });
    expect(container.querySelector('.submenu')).not.toBeNull();

    await fireEvent.click(screen.getByRole('button', { name: 'Answer' }));
    await openSubmenu(fileButton);
    entry('a.json').focus();
    await fireEvent.keyDown(entry('a.json'), { key: 'Escape' });
    expect(container.querySelector('.submenu')).toBeNull();
    expect(openMenus(container)).toBe(1);
    expect(document.activeElement).toBe(entry('Open Recent'));
  });

  test('arrow keys move between the entries and into the submenu', async () => {
    const { container, fileButton } = mounted();
    fileButton.focus();
    await fireEvent.keyDown(fileButton, { key: 'ArrowDown' });
    await waitFor(() => expect(document.activeElement).toBe(entry('New')));
    await fireEvent.keyDown(document.activeElement!, { key: 'ArrowUp' });
    expect(document.activeElement).toBe(entry('Import CSV...'));
    await fireEvent.keyDown(document.activeElement!, { key: 'ArrowUp' });
    expect(document.activeElement).toBe(entry('Open Recent'));

    await fireEvent.keyDown(document.activeElement!, { key: 'ArrowRight' });
    await waitFor(() => expect(document.activeElement?.textContent?.trim()).toBe('a.json'));
    await fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(entry('Clear Recent'));
    const entryFocus = vi.spyOn(entry('Open Recent'), 'focus');
    await fireEvent.keyDown(document.activeElement!, { key: 'ArrowLeft' });
    expect(document.activeElement).toBe(entry('Open Recent'));
    await waitFor(() => expect(container.querySelector('.submenu')).toBeNull());

    const buttonFocus = vi.spyOn(fileButton, 'focus');
    await fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(openMenus(container)).toBe(0);
    expect(document.activeElement).toBe(fileButton);
    // The focus goes back without scrolling anything to the control.
    for (const focus of [entryFocus, buttonFocus]) {
      expect(focus).toHaveBeenCalledExactlyOnceWith({ preventScroll: true });
    }

    // Tab leaves the menu and closes it.
    await fireEvent.keyDown(fileButton, { key: 'ArrowDown' });
    await waitFor(() => expect(document.activeElement).toBe(entry('New')));
    await fireEvent.focusOut(entry('New'), {
      relatedTarget: screen.getByRole('button', { name: 'Answer' }),
    });
    expect(openMenus(container)).toBe(0);
  });
});
