import { fireEvent, render } from '@testing-library/svelte';
import { describe, expect, test, vi } from 'vitest';
import BoundTimeField from './testing/BoundTimeField.svelte';
import TimeField from './TimeField.svelte';

function field(value = '') {
  const { container } = render(TimeField, { value, 'aria-label': 'Start' });
  const input = container.querySelector('input');
  if (!input) throw new Error('no input');
  return { input };
}

describe('TimeField', () => {
  test.each([
    ['1500', '15:00'],
    ['930', '09:30'],
    ['3:30 pm', '15:30'],
  ])('%j shows as %s once the field is left', async (typed, shown) => {
    const { input } = field('12:00');
    await fireEvent.input(input, { target: { value: typed } });
    expect(input.value).toBe(typed);
    await fireEvent.blur(input);
    expect(input.value).toBe(shown);
    expect(input.getAttribute('aria-invalid')).toBe('false');
  });

  test('Enter reads the text before the owner hears the key', async () => {
    const onKey = vi.fn();
    const { container } = render(BoundTimeField, { value: '12:00', onKey });
    const input = container.querySelector('input');
    if (!input) throw new Error('no input');
    await fireEvent.input(input, { target: { value: '12am' } });
    await fireEvent.keyDown(input, { key: 'Enter' });
    expect(onKey).toHaveBeenCalledWith('Enter', '00:00');
  });

  test('Shift+Enter leaves the text as typed', async () => {
    const { input } = field('12:00');
    await fireEvent.input(input, { target: { value: '930' } });
    await fireEvent.keyDown(input, { key: 'Enter', shiftKey: true });
    expect(input.value).toBe('930');
  });

  test('a text that reads as no time stays and is marked until it changes', async () => {
    const { input } = field('12:00');
    await fireEvent.input(input, { target: { value: 'noon' } });
    await fireEvent.blur(input);
    expect(input.value).toBe('noon');
    expect(input.classList.contains('unreadable')).toBe(true);
    expect(input.getAttribute('aria-invalid')).toBe('true');
    await fireEvent.input(input, { target: { value: '12' } });
    expect(input.classList.contains('unreadable')).toBe(false);
  });

  test.each([
    ['ArrowUp', '09:15'],
    ['ArrowDown', '08:45'],
  ])('%s moves the time by 15 minutes', async (key, stepped) => {
    const { input } = field('09:00');
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
    await fireEvent(input, event);
    expect(input.value).toBe(stepped);
    expect(event.defaultPrevented).toBe(true);
  });

  test('is a text field that shows 24-hour times', () => {
    const { input } = field('13:45');
    expect(input.type).toBe('text');
    expect(input.value).toBe('13:45');
  });
});
