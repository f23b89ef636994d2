import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { describe, expect, test, vi } from 'vitest';
import Select from './Select.svelte';

const statuses = [
  { value: 'planned', label: 'Planned' },
  { value: 'warning', label: 'Warning' },
  { value: 'confirmed', label: 'Confirmed' },
];

function trigger(container: HTMLElement): HTMLElement {
  const element = container.querySelector<HTMLElement>('.select-trigger');
  if (!element) throw new Error('no trigger');
  return element;
}

describe('Select', () => {
  test('a value that matches no option shows the placeholder and selects nothing', async () => {
    const { container } = render(Select, { value: 'conflict', options: statuses });
    const shown = container.querySelector('.select-value');
    expect(shown?.textContent).toBe('Select...');
    expect(shown?.classList.contains('placeholder')).toBe(true);

    await fireEvent.click(trigger(container));
    expect(container.querySelectorAll('.select-option')).toHaveLength(3);
    expect(container.querySelector('.select-option.selected')).toBeNull();
  });

  test('shows the label of the first option with the value', () => {
    const { container } = render(Select, {
      value: 'a',
      options: [
        { value: 'a', label: 'First' },
        { value: 'a', label: 'Second' },
      ],
    });
    const shown = container.querySelector('.select-value');
    expect(shown?.textContent).toBe('First');
    expect(shown?.classList.contains('placeholder')).toBe(false);
  });

  test.each([
    ['nothing', 'xyz', []],
    ['a part of a label, in any case', 'IRM', ['Confirmed']],
    ['several labels, in their order', 'n', ['Planned', 'Warning', 'Confirmed']],
  ])('a search matching %s leaves those options', async (_case, text, labels) => {
    const { container } = render(Select, { options: statuses, searchable: true });
    await fireEvent.click(trigger(container));
    const search = screen.getByPlaceholderText('Search...');
    await fireEvent.input(search, { target: { value: text } });

    const content = container.querySelector('.select-content');
    expect(content?.querySelector('.select-search')).not.toBeNull();
    const shown = [...(content?.querySelectorAll('.select-option') ?? [])].map((option) =>
      option.textContent?.trim(),
    );
    expect(shown).toEqual(labels);
  });

  test('choosing an option writes the value, closes the list, clears the search and reports', async () => {
    const onchange = vi.fn();
    const { container } = render(Select, {
      value: 'planned',
      options: statuses,
      searchable: true,
      onchange,
    });
    await fireEvent.click(trigger(container));
    await fireEvent.input(screen.getByPlaceholderText('Search...'), {
      target: { value: 'warn' },
    });
    await fireEvent.click(screen.getByText('Warning'));

    expect(onchange).toHaveBeenCalledWith({ value: 'warning' });
    expect(container.querySelector('.select-content')).toBeNull();
    expect(container.querySelector('.select-value')?.textContent).toBe('Warning');

    await fireEvent.click(trigger(container));
    expect(container.querySelectorAll('.select-option')).toHaveLength(3);
    expect(container.querySelector('.select-option.selected')?.textContent?.trim()).toBe('Warning');
  });

  test('choosing the option that is already selected still reports the choice', async () => {
    const onchange = vi.fn();
    const { container } = render(Select, { value: 'confirmed', options: statuses, onchange });
    await fireEvent.click(trigger(container));
    await fireEvent.click(screen.getByText('Confirmed', { selector: '.select-option' }));
    expect(onchange).toHaveBeenCalledExactlyOnceWith({ value: 'confirmed' });
  });

  test('two lists stay open at once; a click outside every Select closes both', async () => {
    const first = render(Select, { options: statuses });
    const second = render(Select, { options: statuses });
    await fireEvent.click(trigger(first.container));
    await fireEvent.click(trigger(second.container));
    expect(first.container.querySelector('.select.open')).not.toBeNull();
    expect(second.container.querySelector('.select.open')).not.toBeNull();

    // A choice in one list does not close the other, although the chosen option leaves the page.
    await fireEvent.click(second.container.querySelectorAll('.select-option')[1] as Element);
    expect(first.container.querySelector('.select.open')).not.toBeNull();

    await fireEvent.click(document.body);
    expect(first.container.querySelector('.select.open')).toBeNull();
  });

  test('a disabled Select does not open', async () => {
    const { container } = render(Select, { options: statuses, disabled: true });
    await fireEvent.click(trigger(container));
    expect(container.querySelector('.select-content')).toBeNull();
    expect(container.querySelector('.select.disabled')).not.toBeNull();
  });

  test('attributes it does not know go to the control', () => {
    const { container } = render(Select, { options: statuses, 'aria-label': 'Status' });
    expect(container.querySelector('.select')?.getAttribute('aria-label')).toBe('Status');
  });

  test('its list is a listbox of options that marks the chosen one', async () => {
    const { container } = render(Select, { value: 'warning', options: statuses, label: 'Status' });
    await fireEvent.click(trigger(container));
    const list = screen.getByRole('listbox', { name: 'Status' });
    expect(trigger(container).getAttribute('aria-controls')).toBe(list.id);
    const options = screen.getAllByRole('option');
    expect(options.map((option) => option.getAttribute('aria-selected'))).toEqual([
      'false',
      'true',
      'false',
    ]);
    expect(options.every((option) => list.contains(option))).toBe(true);
  });

  const focusedLabel = () => document.activeElement?.textContent?.trim();

  test('an arrow on the trigger opens the list on the chosen option; the keys move and choose', async () => {
    const onchange = vi.fn();
    const { container } = render(Select, { value: 'warning', options: statuses, onchange });
    await fireEvent.keyDown(trigger(container), { key: 'ArrowDown' });
    await waitFor(() => expect(focusedLabel()).toBe('Warning'));

    for (const [key, label] of [
      ['ArrowDown', 'Confirmed'],
      ['ArrowDown', 'Confirmed'],
      ['Home', 'Planned'],
      ['ArrowUp', 'Planned'],
      ['End', 'Confirmed'],
      ['ArrowUp', 'Warning'],
    ] as const) {
      await fireEvent.keyDown(document.activeElement as Element, { key });
      await waitFor(() => expect(focusedLabel()).toBe(label));
    }
    await fireEvent.keyDown(document.activeElement as Element, { key: 'ArrowUp' });
    await waitFor(() => expect(focusedLabel()).toBe('Planned'));
    await fireEvent.keyDown(document.activeElement as Element, { key: 'Enter' });
    expect(onchange).toHaveBeenCalledExactlyOnceWith({ value: 'planned' });
    expect(container.querySelector('.select-content')).toBeNull();
    expect(document.activeElement).toBe(trigger(container));
  });

  test('on the trigger of a list opened by a click or Enter, Down, Down and Enter choose two on', async () => {
    const onchange = vi.fn();
    const { container } = render(Select, { value: 'planned', options: statuses, onchange });
    // Enter on the trigger is the button's click; the focus stays on the trigger.
    trigger(container).focus();
    await fireEvent.click(trigger(container));
    expect(document.activeElement).toBe(trigger(container));
    await fireEvent.keyDown(trigger(container), { key: 'ArrowDown' });
    await waitFor(() => expect(focusedLabel()).toBe('Warning'));
    await fireEvent.keyDown(document.activeElement as Element, { key: 'ArrowDown' });
    await waitFor(() => expect(focusedLabel()).toBe('Confirmed'));
    await fireEvent.keyDown(document.activeElement as Element, { key: 'Enter' });
    expect(onchange).toHaveBeenCalledExactlyOnceWith({ value: 'confirmed' });
  });

  test.each([
    ['confirmed', 'ArrowUp', 'Warning'],
    ['planned', 'ArrowUp', 'Planned'],
    ['confirmed', 'ArrowDown', 'Confirmed'],
    ['conflict', 'ArrowDown', 'Planned'],
    ['conflict', 'ArrowUp', 'Confirmed'],
  ])(
    'with %j chosen and the list open, %s on the trigger goes to %s',
    async (value, key, label) => {
      const { container } = render(Select, { value, options: statuses });
      await fireEvent.click(trigger(container));
      await fireEvent.keyDown(trigger(container), { key });
      await waitFor(() => expect(focusedLabel()).toBe(label));
    },
  );

  test('ArrowUp on a trigger without a choice opens on the last option', async () => {
    const { container } = render(Select, { options: statuses });
    await fireEvent.keyDown(trigger(container), { key: 'ArrowUp' });
    await waitFor(() => expect(focusedLabel()).toBe('Confirmed'));
  });

  test('ArrowDown in the search box reaches the options that are left', async () => {
    const { container } = render(Select, { options: statuses, searchable: true });
    await fireEvent.click(trigger(container));
    const search = screen.getByPlaceholderText('Search...');
    await fireEvent.input(search, { target: { value: 'con' } });
    await fireEvent.keyDown(search, { key: 'ArrowDown' });
    await waitFor(() => expect(focusedLabel()).toBe('Confirmed'));
  });

  test('Escape closes the list, gives the focus back and goes no further', async () => {
    const { container } = render(Select, { options: statuses, searchable: true });
    await fireEvent.keyDown(trigger(container), { key: 'ArrowDown' });
    await waitFor(() => expect(focusedLabel()).toBe('Planned'));
    const seen = vi.fn();
    window.addEventListener('keydown', seen);
    const focus = vi.spyOn(trigger(container), 'focus');
    await fireEvent.keyDown(document.activeElement as Element, { key: 'Escape' });
    expect(container.querySelector('.select-content')).toBeNull();
    expect(document.activeElement).toBe(trigger(container));
    // The focus goes back without scrolling the panel or the board to the trigger.
    expect(focus).toHaveBeenCalledExactlyOnceWith({ preventScroll: true });
    expect(seen).not.toHaveBeenCalled();

    await fireEvent.keyDown(trigger(container), { key: 'Escape' });
    expect(seen).toHaveBeenCalledOnce();
    window.removeEventListener('keydown', seen);
  });
});
