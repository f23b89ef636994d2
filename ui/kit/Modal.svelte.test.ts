import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { describe, expect, test, vi } from 'vitest';
import Modal from './Modal.svelte';

describe('Modal', () => {
  test.each([
    ['the close button', () => fireEvent.click(screen.getByText('×'))],
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
    ['a click on the overlay', () => fireEvent.click(screen.getByRole('presentation'))],
  ])('closes on %s', async (_case, act) => {
    const onclose = vi.fn();
    const { container } = render(Modal, { open: true, title: 'About', onclose });
    await act();
    expect(onclose).toHaveBeenCalledOnce();
    await waitFor(() => expect(container.querySelector('.modal-overlay')).toBeNull());
  });

  test('without close button and footer it still closes by Escape', async () => {
    const onclose = vi.fn();
    const { container } = render(Modal, { open: true, showClose: false, onclose });
    expect(container.querySelector('.modal-close')).toBeNull();
    await fireEvent.keyDown(window, { key: 'Escape' });
    expect(onclose).toHaveBeenCalledOnce();
  });

  test('a click inside the box keeps it open', async () => {
    const onclose = vi.fn();
    render(Modal, { open: true, title: 'About', onclose });
    await fireEvent.click(screen.getByText('About'));
    expect(onclose).not.toHaveBeenCalled();
  });

  test('a closed Modal ignores Escape', async () => {
    const onclose = vi.fn();
    render(Modal, { open: false, onclose });
    await fireEvent.keyDown(window, { key: 'Escape' });
    expect(onclose).not.toHaveBeenCalled();
  });

  test('stops listening when it is removed', async () => {
    const onclose = vi.fn();
    const { unmount } = render(Modal, { open: true, onclose });
    unmount();
    await fireEvent.keyDown(window, { key: 'Escape' });
    expect(onclose).not.toHaveBeenCalled();
  });

  test('draws the parts it is given, and passes attributes to the box', () => {
    const { container } = render(Modal, {
      open: true,
      title: 'Dayloom',
      subtitle: 'Version 1',
      cornerFrame: true,
      'aria-label': 'About Dayloom',
    });
    const box = container.querySelector('.modal');
    expect(box?.classList.contains('corner-frame')).toBe(true);
    expect(box?.getAttribute('aria-label')).toBe('About Dayloom');
    expect(container.querySelectorAll('.corner-plus')).toHaveLength(4);
    expect(container.querySelector('.modal-title')?.textContent).toBe('Dayloom');
    expect(container.querySelector('.modal-subtitle')?.textContent).toBe('Version 1');
    expect(container.querySelector('.modal-footer')).toBeNull();
  });
});
