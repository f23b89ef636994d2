import { fireEvent, render, screen } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { confirm, resetConfirm } from '$core/confirmStore.svelte';
import { dismissFailure, getFailureNotice, reportFailure } from '$core/failureNotice.svelte';
import Dialog from '$kit/Dialog.svelte';
import ConfirmDialog from './ConfirmDialog.svelte';
import FailureMessage from './FailureMessage.svelte';

function fail(path: string, reason: string): void {
  reportFailure('Failed to save JSON:', 'save', path, reason);
  flushSync();
}

const overlay = () => document.querySelector<HTMLElement>('.dialog-overlay');

beforeEach(() => void vi.spyOn(console, 'error').mockImplementation(() => {}));

afterEach(() => {
  while (getFailureNotice()) dismissFailure();
  resetConfirm();
  vi.restoreAllMocks();
});

describe('FailureMessage', () => {
  test('shows the failure as an alert with its title, its message and one "OK"', async () => {
    const { container } = render(FailureMessage);
    expect(overlay()).toBeNull();
    fail('/plans/plan.json', 'failed to open file at path: /plans/plan.json with error: denied');
    const alert = screen.getByRole('alertdialog');
    expect(alert.getAttribute('aria-labelledby')).toBe('failure-title');
    expect(alert.getAttribute('aria-describedby')).toBe('failure-message');
    expect(container.querySelector('#failure-title')?.textContent).toBe('Could Not Save File');
    expect(container.querySelector('#failure-message')?.textContent).toBe(
      'plan.json could not be saved: failed to open file at path: /plans/plan.json with error: denied.',
    );
    const buttons = [...container.querySelectorAll('.dialog-footer button')];
    expect(buttons.map((button) => button.textContent?.trim())).toEqual(['OK']);
    await fireEvent.click(screen.getByText('OK'));
    expect(overlay()).toBeNull();
    expect(getFailureNotice()).toBeNull();
  });

  test.each(['Escape', 'Enter'])(
    '%s dismisses it wherever the focus is and goes no further',
    (key) => {
      const field = document.createElement('input');
      const heard = vi.fn();
      field.addEventListener('keydown', heard);
      document.body.append(field);
      render(FailureMessage);
      fail('/plans/a.json', 'denied');
      const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
      field.dispatchEvent(event);
      flushSync();
      expect(event.defaultPrevented).toBe(true);
      expect(heard).not.toHaveBeenCalled();
      expect(overlay()).toBeNull();
      field.remove();
    },
  );

  test('a click beside the box dismisses it', async () => {
    render(FailureMessage);
    fail('/plans/a.json', 'denied');
    await fireEvent.click(overlay()!);
    expect(getFailureNotice()).toBeNull();
  });

  test('a question asked over it takes the keys first; the message stays for the next', async () => {
    render(FailureMessage);
    render(ConfirmDialog);
    fail('/plans/a.json', 'denied');
    const answer = confirm({ title: 'Unsaved Changes', message: 'Load a different file?' });
    flushSync();
    const enter = () =>
      document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    enter();
    await expect(answer).resolves.toBe(true);
    flushSync();
    expect(getFailureNotice()?.message).toBe('a.json could not be saved: denied.');
    enter();
    expect(getFailureNotice()).toBeNull();
  });

  test('the next failure shows once the first is dismissed', async () => {
    const { container } = render(FailureMessage);
    fail('/plans/a.json', 'denied');
    fail('/plans/b.json', 'No space left on device');
    const message = () => container.querySelector('#failure-message')?.textContent;
    expect(message()).toBe('a.json could not be saved: denied.');
    await fireEvent.click(screen.getByText('OK'));
    expect(message()).toBe('b.json could not be saved: No space left on device.');
    await fireEvent.click(screen.getByText('OK'));
    expect(overlay()).toBeNull();
  });

  test("shown over a page's dialog, its title and message have ids of their own", () => {
    render(Dialog, { open: true, title: 'Add Track', message: 'Name it.', animated: false });
    render(FailureMessage);
    fail('/plans/a.json', 'denied');
    const ids = [...document.querySelectorAll('.dialog-title, .dialog-message')].map((e) => e.id);
    expect(ids).toHaveLength(4);
    expect(new Set(ids).size).toBe(4);
  });
});
