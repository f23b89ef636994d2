import { fireEvent, render, screen } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { describe, expect, test } from 'vitest';
import { askConfirm, confirm } from '$core/confirmStore.svelte';
import ConfirmDialog from './ConfirmDialog.svelte';

const backdrop = () => document.querySelector('.confirm-backdrop') as HTMLElement;

function ask(options: Parameters<typeof confirm>[0]): Promise<boolean> {
  const answer = confirm(options);
  flushSync();
  return answer;
}

describe('ConfirmDialog', () => {
  test('is drawn only while a question is open', async () => {
    const { container } = render(ConfirmDialog);
    expect(container.querySelector('.confirm-dialog')).toBeNull();
    const answer = ask({ title: 'Clear Recent', message: 'Clear all recent projects?' });
    expect(container.querySelector('.confirm-backdrop > .confirm-dialog')).not.toBeNull();
    await fireEvent.click(screen.getByText('Cancel'));
    await expect(answer).resolves.toBe(false);
    expect(container.querySelector('.confirm-dialog')).toBeNull();
  });

  test('the box is the alert dialog, named by its title and message; the backdrop is no dialog', () => {
    render(ConfirmDialog);
    void ask({ title: 'Delete Block', message: 'Are you sure?', danger: true });
    const box = screen.getByRole('alertdialog');
    expect(box.classList.contains('confirm-dialog')).toBe(true);
    expect(box.getAttribute('aria-modal')).toBe('true');
    expect(backdrop().contains(box)).toBe(true);
    expect(['dialog', 'alertdialog']).not.toContain(backdrop().getAttribute('role'));
    expect(backdrop().hasAttribute('aria-modal')).toBe(false);
    expect(screen.queryByRole('dialog')).toBeNull();

    const parts = [...box.children].map((part) => part.classList[0]);
    expect(parts).toEqual(['confirm-header', 'confirm-content', 'confirm-actions']);
    const title = document.getElementById(box.getAttribute('aria-labelledby') ?? '');
    expect(title?.matches('.confirm-header > h3')).toBe(true);
    expect(title?.textContent).toBe('Delete Block');
    const message = document.getElementById(box.getAttribute('aria-describedby') ?? '');
    expect(message?.matches('.confirm-content > p')).toBe(true);
    expect(message?.textContent).toBe('Are you sure?');
    const buttons = [...box.querySelectorAll('.confirm-actions > button')];
    expect(buttons.map((button) => [button.textContent?.trim(), button.className])).toEqual([
      ['Cancel', expect.stringMatching(/^btn btn-ghost\b/)],
      ['Confirm', expect.stringMatching(/^btn btn-danger\b/)],
    ]);
    expect(document.querySelector('.dialog-overlay, .dialog, .dialog-title')).toBeNull();
  });

  test.each([
    [{}, 'Confirm', 'Cancel', 'btn-primary'],
    [
      { confirmText: 'Save & Close', cancelText: 'Discard' },
      'Save & Close',
      'Discard',
      'btn-primary',
    ],
    [{ confirmText: 'Delete', danger: true }, 'Delete', 'Cancel', 'btn-danger'],
  ])('options %o show %j and %j with %s', async (extra, confirmText, cancelText, look) => {
    render(ConfirmDialog);
    const answer = ask({ title: 'Unsaved Changes', message: 'Sure?', ...extra });
    const confirmButton = screen.getByText(confirmText);
    expect(confirmButton.classList.contains(look)).toBe(true);
    expect(screen.getByText(cancelText).classList.contains('btn-ghost')).toBe(true);
    await fireEvent.click(confirmButton);
    await expect(answer).resolves.toBe(true);
  });

  test.each([
    ['Enter', true],
    ['Escape', false],
  ])('%s answers %s wherever the focus is, and its default is prevented', async (key, yes) => {
    const field = document.createElement('input');
    document.body.append(field);
    render(ConfirmDialog);
    const answer = ask({ title: 'Delete Block', message: 'Sure?' });
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
    field.dispatchEvent(event);
    await expect(answer).resolves.toBe(yes);
    expect(event.defaultPrevented).toBe(true);
    field.remove();
  });

  test('a click on the backdrop declines', async () => {
    render(ConfirmDialog);
    const answer = ask({ title: 'File Not Found', message: 'Remove it?' });
    await fireEvent.click(backdrop());
    await expect(answer).resolves.toBe(false);
  });

  // "Discard" is an answer of its own: only its button gives it, never a stray key or click.
  test.each([
    [
      'Escape',
      'dismissed',
      () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })),
    ],
    ['the backdrop', 'dismissed', () => fireEvent.click(backdrop())],
    ['the cancel button', 'declined', () => fireEvent.click(screen.getByText('Discard'))],
  ])('%s answers the close question %s', async (_way, expected, act) => {
    render(ConfirmDialog);
    const answer = askConfirm({
      title: 'Unsaved Changes',
      message: 'Save before closing?',
      confirmText: 'Save & Close',
      cancelText: 'Discard',
    });
    flushSync();
    await act();
    await expect(answer).resolves.toBe(expected);
  });

  test('other keys pass untouched while a question is open', async () => {
    render(ConfirmDialog);
    const answer = ask({ title: 'Delete Block', message: 'Sure?' });
    const event = new KeyboardEvent('keydown', { key: 'a', bubbles: true, cancelable: true });
    window.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(false);
    await fireEvent.click(screen.getByText('Cancel'));
    await expect(answer).resolves.toBe(false);
  });
});
