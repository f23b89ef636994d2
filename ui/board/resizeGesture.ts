// A resize of a block by its top or bottom edge, as a plain controller: the board hands it the
// press and the pointer's steps and writes what each step answers. There is no threshold and
// nothing to report at the end: every step writes the block, and the release or Escape leaves it
// as it stands.

import type { TimedBlock, TimetableConfig } from '$core/timetableTypes';
import { resizePatch, travelMinutes, type BlockUpdate } from './gestures';
import type { ResizeHandle } from './trackLayers';

/** A resize's record; the idle record between resizes. */
interface ResizeState {
  isResizing: boolean;
  blockId: string | null;
  trackId: string | null;
  handle: ResizeHandle | null;
  startY: number;
  startMinutes: number;
  endMinutes: number;
}

const IDLE_RESIZE: Readonly<ResizeState> = Object.freeze({
  isResizing: false,
  blockId: null,
  trackId: null,
  handle: null,
  startY: 0,
  startMinutes: 0,
  endMinutes: 0,
});

export class ResizeGesture {
  #resize: Readonly<ResizeState> = IDLE_RESIZE;

  /** Whether a handle was pressed and its resize runs. */
  get isResizing(): boolean {
    return this.#resize.isResizing;
  }

  /** The resized block's id while a resize runs, else null. */
  get blockId(): string | null {
    return this.#resize.blockId;
  }

  /** The track of the resized block while a resize runs, else null. */
  get trackId(): string | null {
    return this.#resize.trackId;
  }

  /** Starts a resize of the block by the edge. */
  press(block: TimedBlock, handle: ResizeHandle, clientY: number): void {
    this.#resize = {
      isResizing: true,
      blockId: block.id,
      trackId: block.trackId,
      handle,
      startY: clientY,
      startMinutes: block.startMinutes,
      endMinutes: block.endMinutes,
    };
  }

  /**
   * One pointer step: the edge measured from the press, written even when it has not changed;
   * null when no resize runs, when the block is no longer in its track's list (`blocksOf`), or
   * when the clamp leaves nothing to write.
   */
  step(
    clientY: number,
    config: TimetableConfig,
    blocksOf: (trackId: string) => readonly TimedBlock[],
  ): BlockUpdate | null {
    const { blockId, trackId, handle } = this.#resize;
    if (blockId === null || trackId === null || handle === null) return null;
    if (!blocksOf(trackId).some((b) => b.id === blockId)) return null;
    const delta = travelMinutes(clientY - this.#resize.startY, config);
    const patch = resizePatch(handle, this.#resize, delta, config);
    return patch && { blockId, patch };
  }

  /** A release or Escape: the resize ends and the block keeps the size it has reached. */
  end(): void {
    this.#resize = IDLE_RESIZE;
  }
}
