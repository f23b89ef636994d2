import { afterEach, describe, expect, test } from 'vitest';
import {
  acceptConfirm,
  askConfirm,
  cancelConfirm,
  confirm,
  dismissConfirm,
  getConfirmOptions,
  isConfirmOpen,
  resetConfirm,
} from './confirmStore.svelte';

const QUESTION = { title: 'Delete Block', message: 'Sure?', confirmText: 'Delete', danger: true };

afterEach(() => resetConfirm());

describe('confirm', () => {
  test.each([
    ['accept', acceptConfirm, true],
    ['cancel', cancelConfirm, false],
    ['dismiss', dismissConfirm, false],
  ])('%s answers %s after the question has closed', async (_name, answer, expected) => {
    const answered = confirm(QUESTION).then((value) => ({
      value,
      openWhenAnswered: isConfirmOpen(),
    }));
    expect(isConfirmOpen()).toBe(true);
    expect(getConfirmOptions()).toBe(QUESTION);
    answer();
    expect(isConfirmOpen()).toBe(false);
    expect(getConfirmOptions()).toBeNull();
    await expect(answered).resolves.toEqual({ value: expected, openWhenAnswered: false });
  });

  test('a second question replaces the first, which is answered false', async () => {
    const first = confirm(QUESTION);
    const second = confirm({ title: 'Clear Recent', message: 'Clear all recent projects?' });
    await expect(first).resolves.toBe(false);
    expect(isConfirmOpen()).toBe(true);
    expect(getConfirmOptions()?.title).toBe('Clear Recent');
    acceptConfirm();
    await expect(second).resolves.toBe(true);
  });

  test.each([
    ['accept', acceptConfirm, 'accepted'],
    ['cancel', cancelConfirm, 'declined'],
    ['dismiss', dismissConfirm, 'dismissed'],
  ])('askConfirm tells %s (%s) from a replaced question', async (_name, answer, expected) => {
    const first = askConfirm(QUESTION);
    const second = askConfirm({ title: 'Create New', message: 'Discard?' });
    await expect(first).resolves.toBe('replaced');
    answer();
    await expect(second).resolves.toBe(expected);
  });

  test('an answer without an open question only resets', () => {
    expect(() => acceptConfirm()).not.toThrow();
    expect(() => cancelConfirm()).not.toThrow();
    expect(() => dismissConfirm()).not.toThrow();
    expect(isConfirmOpen()).toBe(false);
  });
});
