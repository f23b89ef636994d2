// A move of a block, from its press to its release or Escape, as a plain controller: the board
// hands it the press, the tracks the pointer enters and the pointer's steps, and shows or reports
// what each call answers. It knows nothing of events, the page or the store.

import type { TimedBlock, TimetableConfig } from '$core/timetableTypes';
import {
  movedSpan,
  outlineOf,
  passedThreshold,
  releasedSpan,
  travelMinutes,
  type BlockUpdate,
  type Outline,
} from './gestures';

/** A move's record; the idle record between moves. */
interface DragState {
  isDragging: boolean;
  hasMoved: boolean;
  blockId: string | null;
  startY: number;
  startMinutes: number;
  endMinutes: number;
  originalTrackId: string | null;
  targetTrackId: string | null;
}

const IDLE_DRAG: Readonly<DragState> = Object.freeze({
  isDragging: false,
  hasMoved: false,
  blockId: null,
  startY: 0,
  startMinutes: 0,
  endMinutes: 0,
  originalTrackId: null,
  targetTrackId: null,
});

export class MoveGesture {
  #drag: DragState = { ...IDLE_DRAG };
  #outline: Outline = { top: 0, height: 0 };

  /** Whether a block was pressed and its move runs. */
  get isDragging(): boolean {
    return this.#drag.isDragging;
  }

  /** The pressed block's id while a move runs, else null. */
  get blockId(): string | null {
    return this.#drag.blockId;
  }

  /** Whether the running move has passed the threshold. */
  get hasMoved(): boolean {
    return this.#drag.hasMoved;
  }

  /** The track that shows the outline: the target of a move past the threshold, else null. */
  get outlineTrack(): string | null {
    return this.#drag.hasMoved ? this.#drag.targetTrackId : null;
  }

  /** The outline as the last step left it; the pressed block's own place until then. */
  get outline(): Outline {
    return this.#outline;
  }

  /** Starts a move of the block; its own track is the target until the pointer enters another. */
  press(block: TimedBlock, clientY: number, config: TimetableConfig): void {
    this.#drag = {
      isDragging: true,
      hasMoved: false,
      blockId: block.id,
      startY: clientY,
      startMinutes: block.startMinutes,
      endMinutes: block.endMinutes,
      originalTrackId: block.trackId,
      targetTrackId: block.trackId,
    };
    this.#outline = outlineOf(block, config);
  }

  /** Makes the track the target, past the threshold or not; false when no move runs. */
  enter(trackId: string): boolean {
    if (!this.#drag.isDragging) return false;
    this.#drag.targetTrackId = trackId;
    return true;
  }

  /**
   * One pointer step: the outline in whole steps from the press, once the pointer has passed the
   * threshold; null before that and when no move runs.
   */
  step(clientY: number, config: TimetableConfig): Outline | null {
    const drag = this.#drag;
    if (!drag.isDragging) return null;
    if (!drag.hasMoved) {
      if (!passedThreshold(drag.startY, clientY)) return null;
      drag.hasMoved = true;
    }
    const span = movedSpan(drag, travelMinutes(clientY - drag.startY, config), config);
    this.#outline = outlineOf(span, config);
    return this.#outline;
  }

  /**
   * The release: where a move past the threshold puts the block down, read back from its
   * outline, also when that is where it was; null for a move that never passed the threshold.
   * The move ends either way.
   */
  release(config: TimetableConfig): BlockUpdate | null {
    const finished = this.#drag;
    this.#drag = { ...IDLE_DRAG };
    if (!finished.isDragging || !finished.hasMoved || finished.blockId === null) return null;
    const span = releasedSpan(finished, this.#outline.top, config);
    return {
      blockId: finished.blockId,
      patch: {
        startMinutes: span.startMinutes,
        endMinutes: span.endMinutes,
        trackId: (finished.targetTrackId ?? finished.originalTrackId) as string,
      },
    };
  }

  /** Escape: the move ends and reports nothing; true when one ran. */
  cancel(): boolean {
    const ran = this.#drag.isDragging;
    this.#drag = { ...IDLE_DRAG };
    return ran;
  }
}
