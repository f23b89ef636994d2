import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { describe, expect, test, vi } from 'vitest';
import Dialog from './Dialog.svelte';
import ModalAndDialog from './testing/ModalAndDialog.svelte';

function renderDialog(props: Record<string, unknown> = {}) {
  const calls: string[] = [];
  const result = render(Dialog, {
    open: true,
    title: 'Delete Track',
    message: 'Remove it?',
    onconfirm: () => calls.push('confirm'),
    onclose: () => calls.push('close'),
    ...props,
  });
  return { ...result, calls };
}

describe('Dialog', () => {
  test('Confirm calls onconfirm before onclose', async () => {
    const { calls } = renderDialog();
    await fireEvent.click(screen.getByText('Confirm'));
    expect(calls).toEqual(['confirm', 'close']);
  });

  test.each([
    ['Cancel', () => fireEvent.click(screen.getByText('Cancel'))],
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
    [
      'Enter inside the box',
      () => fireEvent.keyDown(screen.getByText('Remove it?'), { key: 'Enter' }),
    ],
    ['a click on the overlay', () => fireEvent.click(screen.getByRole('dialog'))],
  ])('%s closes without confirming', async (_case, act) => {
    const { calls, container } = renderDialog();
    await act();
    expect(calls).toEqual(['close']);
    await waitFor(() => expect(container.querySelector('.dialog-overlay')).toBeNull());
  });

  test('a click inside the box does not close it', async () => {
    const { calls } = renderDialog();
    await fireEvent.click(screen.getByText('Remove it?'));
    expect(calls).toEqual([]);
  });

  test('Enter that also reaches a focused button during the close reports one close', async () => {
    const { calls } = renderDialog();
    const confirm = screen.getByText('Confirm');
    await fireEvent.keyDown(confirm, { key: 'Enter' });
    await fireEvent.click(confirm);
    expect(calls).toEqual(['close']);
  });

  test('shows the message before the children, and the destructive look', () => {
    const { container } = renderDialog({ variant: 'destructive' });
    expect(container.querySelector('.dialog.dialog-destructive')).not.toBeNull();
    expect(container.querySelector('.dialog-body')?.firstElementChild?.className).toContain(
      'dialog-message',
    );
    expect(screen.getByText('Confirm').classList.contains('btn-danger')).toBe(true);
  });
});

describe('Dialog as a question', () => {
  test('names its role, ids and button texts; Cancel reports before the close', async () => {
    const { calls, container } = renderDialog({
      role: 'alertdialog',
      id: 'confirm',
      confirmText: 'Save & Close',
      cancelText: 'Discard',
      oncancel: () => calls.push('cancel'),
      animated: false,
    });
    const overlay = screen.getByRole('alertdialog');
    expect(overlay.getAttribute('aria-labelledby')).toBe('confirm-title');
    expect(overlay.getAttribute('aria-describedby')).toBe('confirm-message');
    expect(container.querySelector('#confirm-title')?.textContent).toBe('Delete Track');
    expect(container.querySelector('#confirm-message')?.textContent).toBe('Remove it?');
    await fireEvent.click(screen.getByText('Discard'));
    expect(calls).toEqual(['cancel', 'close']);
    // Without motion it is gone at once.
    expect(container.querySelector('.dialog-overlay')).toBeNull();
  });

  test('the overlay is the dialog, named by its title "dialog-title"; the box is a document', () => {
    const { container } = renderDialog();
    const overlay = screen.getByRole('dialog');
    expect(overlay.classList.contains('dialog-overlay')).toBe(true);
    expect(overlay.getAttribute('aria-modal')).toBe('true');
    expect(overlay.getAttribute('aria-labelledby')).toBe('dialog-title');
    expect(container.querySelector('#dialog-title')?.matches('h3.dialog-title')).toBe(true);
    expect(overlay.querySelector(':scope > .dialog')?.getAttribute('role')).toBe('document');
  });

  test('two dialogs open at once have ids of their own; the first keeps the plain ones', async () => {
    const first = renderDialog({ animated: false });
    renderDialog({ title: 'Rename Day' });
    const [firstOverlay, secondOverlay] = screen.getAllByRole('dialog') as [
      HTMLElement,
      HTMLElement,
    ];
    const named = (overlay: HTMLElement) =>
      ['aria-labelledby', 'aria-describedby'].map((name) => {
        const id = overlay.getAttribute(name) ?? '';
        expect(document.querySelectorAll(`[id="${id}"]`)).toHaveLength(1);
        return [id, document.getElementById(id)?.textContent];
      });
    expect(named(firstOverlay)).toEqual([
      ['dialog-title', 'Delete Track'],
      ['dialog-message', 'Remove it?'],
    ]);
    const second = named(secondOverlay);
    expect(second.map(([, text]) => text)).toEqual(['Rename Day', 'Remove it?']);
    expect(second[0]?.[0]).not.toBe('dialog-title');

    // Once the first is gone, the next dialog to open takes the plain ids again.
    await first.rerender({ open: false });
    renderDialog({ title: 'Add Day' });
    const [stillOpen, third] = screen.getAllByRole('dialog') as [HTMLElement, HTMLElement];
    expect(named(stillOpen)).toEqual(second);
    expect(named(third)).toEqual([
      ['dialog-title', 'Add Day'],
      ['dialog-message', 'Remove it?'],
    ]);
  });

  test('drawn in parts of its own, the box is the question and the overlay a bare backdrop', () => {
    renderDialog({
      role: 'alertdialog',
      roleOn: 'box',
      id: 'confirm',
      parts: {
        overlay: 'ask',
        box: 'ask-box',
        header: 'ask-head',
        body: 'ask-body',
        footer: 'ask-foot',
      },
    });
    const box = screen.getByRole('alertdialog');
    expect(box.classList.contains('ask-box')).toBe(true);
    expect(box.getAttribute('aria-modal')).toBe('true');
    expect(box.getAttribute('aria-labelledby')).toBe('confirm-title');
    expect(box.getAttribute('aria-describedby')).toBe('confirm-message');
    const backdrop = box.parentElement as HTMLElement;
    expect(backdrop.classList.contains('ask')).toBe(true);
    expect(backdrop.getAttribute('role')).toBe('presentation');
    expect(backdrop.hasAttribute('aria-modal')).toBe(false);
    expect([...box.children].map((part) => part.classList[0])).toEqual([
      'ask-head',
      'ask-body',
      'ask-foot',
    ]);
    expect(
      document.querySelector('.dialog-overlay, .dialog, .dialog-title, .dialog-message'),
    ).toBeNull();
  });

  test.each([
    ['Escape on the window', 'Escape', () => window],
    ['Enter inside the box', 'Enter', () => screen.getByText('Remove it?')],
  ])('%s that something else answered already does not close it', (_case, key, target) => {
    const { calls } = renderDialog();
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
    event.preventDefault();
    target().dispatchEvent(event);
    expect(calls).toEqual([]);
  });
});

describe('Modal and Dialog together', () => {
  test('Escape on the window closes every open Modal and Dialog at once', async () => {
    const onModalClose = vi.fn();
    const onDialogClose = vi.fn();
    render(ModalAndDialog, { onModalClose, onDialogClose });
    await fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(onModalClose).toHaveBeenCalledOnce();
    expect(onDialogClose).toHaveBeenCalledOnce();
    expect(screen.getByTestId('state').textContent).toBe('false false');
  });

  test('an Escape that a field stops closes nothing', async () => {
    const onModalClose = vi.fn();
    const onDialogClose = vi.fn();
    render(ModalAndDialog, { onModalClose, onDialogClose });
    await fireEvent.keyDown(screen.getByLabelText('Name'), { key: 'Escape' });
    expect(onModalClose).not.toHaveBeenCalled();
    expect(onDialogClose).not.toHaveBeenCalled();
  });
});
