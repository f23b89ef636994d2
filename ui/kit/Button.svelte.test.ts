import { fireEvent, render, screen } from '@testing-library/svelte';
import type { ComponentProps } from 'svelte';
import { describe, expect, test, vi } from 'vitest';
import Button from './Button.svelte';

describe('Button', () => {
  test('a disabled button ignores clicks', async () => {
    const onclick = vi.fn();
    render(Button, { disabled: true, onclick, 'aria-label': 'Save' });
    const button = screen.getByLabelText('Save');
    await fireEvent.click(button);
    expect(onclick).not.toHaveBeenCalled();
    expect(button.className).toContain('btn-disabled');
  });

  test('an enabled button reports clicks', async () => {
    const onclick = vi.fn();
    render(Button, { onclick, 'aria-label': 'Save' });
    await fireEvent.click(screen.getByLabelText('Save'));
    expect(onclick).toHaveBeenCalledOnce();
  });

  test.each<[ComponentProps<typeof Button>, string[]]>([
    [{}, ['btn', 'btn-primary']],
    [{ variant: 'ghost', size: 'sm' }, ['btn', 'btn-ghost', 'btn-sm']],
    [
      { variant: 'danger', size: 'lg', disabled: true },
      ['btn', 'btn-danger', 'btn-lg', 'btn-disabled'],
    ],
  ])('%o carries the classes %o', (props, classes) => {
    render(Button, { ...props, 'aria-label': 'B' });
    expect([...screen.getByLabelText('B').classList].filter((c) => c.startsWith('btn'))).toEqual(
      classes,
    );
  });

  test('with href it is a link; a disabled link does not navigate', async () => {
    render(Button, { href: '/settings', disabled: true, 'aria-label': 'Settings' });
    const link = screen.getByLabelText('Settings');
    expect(link.tagName).toBe('A');
    expect(link.classList.contains('disabled')).toBe(true);
    const click = new MouseEvent('click', { bubbles: true, cancelable: true });
    link.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
  });
});
