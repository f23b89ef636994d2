import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { describe, expect, test } from 'vitest';
import AboutDialog from './AboutDialog.svelte';

describe('AboutDialog', () => {
  test('shows the logo, the name, the version, the description and the credits', () => {
    const { container } = render(AboutDialog, { open: true });
    const text = (selector: string) =>
      Array.from(container.querySelectorAll(selector), (e) => e.textContent?.trim());
    const logo = screen.getByAltText<HTMLImageElement>('Keswold Logo');
    expect(logo.getAttribute('src')).toMatch(/(^|\/)keswold-logo\.svg$/);
    expect(text('.app-name')).toEqual(['dayloom-app']);
    expect(text('.app-version')).toEqual(['version 1.0.0']);
    expect(text('.app-description')).toEqual([
      'A simple and intuitive timetable scheduling app for organizing your event with easy data ' +
        'export. I built this app after getting extremely frustrated with all the spreadsheets ' +
        'that I had to work with.',
    ]);
    expect(text('.section-label')).toEqual(['Credits']);
    expect(text('.credits-text')).toEqual(['Made by Pellowin', 'Keswold']);
    expect(container.querySelectorAll('.about-content > .divider')).toHaveLength(2);
    expect(container.querySelector('.modal-title')).toBeNull();
    expect(container.querySelector('.about-content a')).toBeNull();
  });

  test.each([
    ['"Close"', () => fireEvent.click(screen.getByText('Close'))],
    ['the close button', () => fireEvent.click(screen.getByText('×'))],
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
  ])('closes on %s', async (_case, act) => {
    const { container } = render(AboutDialog, { open: true });
    await act();
    await waitFor(() => expect(container.querySelector('.about-content')).toBeNull());
  });
});
