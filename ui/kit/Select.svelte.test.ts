import { fireEvent, render, screen } from '@testing-library/svelte';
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
});
