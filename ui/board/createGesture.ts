// A request for a new block by a click or a vertical sweep over free track space, as a plain
// controller: the board hands it the press and the pointer's steps, draws the outline a step
// answers and passes on the request the release answers. It never writes the document.

import { snapToResolution } from '$core/timeUtils';
import type { TimetableConfig } from '$core/timetableTypes';
import {
  clickRequest,
  passedThreshold,
  sweepMinute,
  sweepOutline,
  sweepRequest,
  type CreateRequest,
  type Outline,
} from './gestures';
import type { AdaptivePreview } from './trackLayers';

/** A create's record; the idle record between creates. */
interface CreateState {
  isCreating: boolean;
  hasMoved: boolean;
  trackId: string | null;
  startY: number;
  startMinutes: number;
  currentMinutes: number;
  adaptivePreview: AdaptivePreview | null;
}

const IDLE_CREATE: Readonly<CreateState> = Object.freeze({
  isCreating: false,
  hasMoved: false,
  trackId: null,
  startY: 0,
  startMinutes: 0,
  currentMinutes: 0,
  adaptivePreview: null,
});

/** The new block a create asks the page for, in the pressed track. */
export interface NewBlockRequest extends CreateRequest {
  trackId: string;
}

export class CreateGesture {
  #create: CreateState = { ...IDLE_CREATE };

  /** Whether free space was pressed and the create runs. */
  get isCreating(): boolean {
    return this.#create.isCreating;
  }

  /** The track that shows the outline: the pressed one once the sweep passed the threshold. */
  get outlineTrack(): string | null {
    return this.#create.hasMoved ? this.#create.trackId : null;
  }

  /** Starts a create at the pressed minute, on the step, with the track's preview of the moment. */
  press(
    trackId: string,
    clientY: number,
    minutes: number,
    adaptivePreview: AdaptivePreview | null,
    config: TimetableConfig,
  ): void {
    const anchor = snapToResolution(minutes, config.timeResolution);
    this.#create = {
      isCreating: true,
      hasMoved: false,
      trackId,
      startY: clientY,
      startMinutes: anchor,
      currentMinutes: anchor,
      adaptivePreview: adaptivePreview ?? null,
    };
  }

  /**
   * One pointer step: the sweep's outline, up or down from the anchor and at least one step high,
   * once the pointer has passed the threshold; null before that and when no create runs.
   */
  step(clientY: number, config: TimetableConfig): Outline | null {
    const create = this.#create;
    if (!create.isCreating) return null;
    if (!create.hasMoved) {
      if (!passedThreshold(create.startY, clientY)) return null;
      create.hasMoved = true;
    }
    create.currentMinutes = sweepMinute(create.startMinutes, clientY - create.startY, config);
    return sweepOutline(create.startMinutes, create.currentMinutes, config);
  }

  /**
   * The release: the range swept, or for a click the track's preview or the default length
   * around the anchor; null when no create runs. The create ends either way.
   */
  release(config: TimetableConfig, defaultDuration: number): NewBlockRequest | null {
    const finished = this.#create;
    this.#create = { ...IDLE_CREATE };
    if (!finished.isCreating || finished.trackId === null) return null;
    const request = finished.hasMoved
      ? sweepRequest(finished.startMinutes, finished.currentMinutes, config.timeResolution)
      : clickRequest(finished.startMinutes, finished.adaptivePreview, defaultDuration, config);
    return { trackId: finished.trackId, ...request };
  }

  /** Escape: the create ends and asks for nothing. */
  cancel(): void {
    this.#create = { ...IDLE_CREATE };
  }
}
