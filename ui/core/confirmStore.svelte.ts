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

export interface ConfirmRequest {
  isOpen: boolean;
  options: ConfirmOptions | null;
  resolve: ((answer: boolean) => void) | null;
}

const CLOSED: ConfirmRequest = { isOpen: false, options: null, resolve: null };

let request = $state.raw<ConfirmRequest>(CLOSED);

/**
 * Opens the question and completes with the user's answer. A question asked while another is
 * open takes its place, and the earlier caller is answered false, so every caller gets exactly
 * one answer.
 */
export function confirm(options: ConfirmOptions): Promise<boolean> {
  const displaced = request.resolve;
  return new Promise((resolve) => {
    request = { isOpen: true, options, resolve };
    displaced?.(false);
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
  answer(true);
}

/** Answers false and closes. */
export function cancelConfirm(): void {
  answer(false);
}

function answer(value: boolean): void {
  const { resolve } = request;
  resetConfirm();
  resolve?.(value);
}

/** Closes the question without answering it. */
export function resetConfirm(): void {
  request = CLOSED;
}
