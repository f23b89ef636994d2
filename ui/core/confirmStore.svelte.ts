/** The one yes-or-no question of the program, shown and answered by the confirmation dialog. */

export interface ConfirmOptions {
  title: string;
  message: string;
  /** Shown as "Confirm" when absent. */
  confirmText?: string;
  /** Shown as "Cancel" when absent. */
  cancelText?: string;
  /** A red confirm button when true. */
  danger?: boolean;
}

/**
 * How a question ended: the user accepted or declined it with its buttons, backed out of it
 * (Escape, a click beside the box), or another question took its place before the user
 * answered it.
 */
export type ConfirmAnswer = 'accepted' | 'declined' | 'dismissed' | 'replaced';

export interface ConfirmRequest {
  isOpen: boolean;
  options: ConfirmOptions | null;
  resolve: ((answer: ConfirmAnswer) => void) | null;
}

const CLOSED: ConfirmRequest = { isOpen: false, options: null, resolve: null };

let request = $state.raw<ConfirmRequest>(CLOSED);

/**
 * Opens the question and completes with the user's answer. A question asked while another is
 * open takes its place, and the earlier caller is answered false, so every caller gets exactly
 * one answer.
 */
export async function confirm(options: ConfirmOptions): Promise<boolean> {
  return (await askConfirm(options)) === 'accepted';
}

/**
 * `confirm` for a caller that must tell a "no" from a question that was never answered: the
 * earlier of two questions completes with "replaced" when the later one takes its place.
 */
export function askConfirm(options: ConfirmOptions): Promise<ConfirmAnswer> {
  const displaced = request.resolve;
  return new Promise((resolve) => {
    request = { isOpen: true, options, resolve };
    displaced?.('replaced');
  });
}

export function isConfirmOpen(): boolean {
  return request.isOpen;
}

export function getConfirmOptions(): ConfirmOptions | null {
  return request.options;
}

/** Answers true and closes; the caller goes on once the dialog is gone. */
export function acceptConfirm(): void {
  answer('accepted');
}

/** Answers false and closes: the cancel button. */
export function cancelConfirm(): void {
  answer('declined');
}

/**
 * Closes the question as not answered: Escape and a click beside the box. For most questions
 * that is the same "no" as the cancel button; a question whose cancel button is an action of
 * its own ("Discard") tells the two apart, so that a stray key never picks it.
 */
export function dismissConfirm(): void {
  answer('dismissed');
}

function answer(value: ConfirmAnswer): void {
  const { resolve } = request;
  resetConfirm();
  resolve?.(value);
}

/** Closes the question without answering it. */
export function resetConfirm(): void {
  request = CLOSED;
}
