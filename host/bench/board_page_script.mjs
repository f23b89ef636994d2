// The measuring code the board benchmark installs in a page, the program's or the bare one's:
// both mark their elements with the same classes, so the same gestures drive both.
//
// A step is timed from the dispatch of one pointer event through the page's own updates
// (Svelte's run as microtasks after the listeners) to a forced style and layout, read from the
// element the step changes; and on to the end of the frame drawn after it, which is what the
// user waits for. Every step waits for its frame, so no step pays for another's paint.
// The engine's clock ticks in whole milliseconds, so a step starts on a tick and its end is
// placed within the last tick by the share of a tick still to spin through.

export const MEASURING_SCRIPT = String.raw`
// The gestures are made of dispatched events, while the X pointer rests wherever the display put
// it, over the page. After a layout change under it the engine sends a mouse move of its own from
// there (no button down), which a running resize follows like any move: it lands between the
// steps at another height, costs a step of its own in the figures, and now and then leaves the
// next step with nothing to change. Only the dispatched events reach the pages.
for (const type of ['mousemove', 'mousedown', 'mouseup', 'pointermove', 'pointerdown', 'pointerup']) {
  window.addEventListener(type, (event) => event.isTrusted && event.stopImmediatePropagation(), true);
}
/** The next turn of the event loop: a message posted now arrives in a task of its own. */
const nextTask = () =>
  new Promise((done) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => done();
    channel.port2.postMessage(null);
  });

// A message posted from inside the frame arrives once its layout and paint are done.
const frameDrawn = () => new Promise((done) => requestAnimationFrame(() => nextTask().then(done)));

// What the benchmark waits for in the page it waits for as long as a loaded machine takes; only
// a wait this long is taken for a hang.
const PATIENCE_MINUTES = 5;

/**
 * Asks 'check' now and then at the start of each frame until it answers something truthy, and
 * answers that; the frame under way then draws what it saw.
 */
async function until(check, what) {
  const started = performance.now();
  for (;;) {
    const value = check();
    if (value) return value;
    if (performance.now() - started > PATIENCE_MINUTES * 60_000) {
      throw new Error('still no ' + what + ' after ' + PATIENCE_MINUTES + ' minutes');
    }
    await new Promise((frame) => requestAnimationFrame(frame));
  }
}

/** What a pointer event at the viewport point (x, y) holds, as one from the device does. */
const pointerAt = (x, y) => ({
  cancelable: true,
  composed: true,
  view: window,
  clientX: x,
  clientY: y,
  screenX: x,
  screenY: y,
});

// The pointer event the engine sends before each mouse event from the device. The board follows
// the mouse events; the pointer events keep what a person's input keeps going while they use the
// window (the window's grain moves then), so a gesture costs each page what it costs a person.
const POINTER_TYPES = { mousedown: 'pointerdown', mousemove: 'pointermove', mouseup: 'pointerup' };

function mouse(target, type, x, y, extra = {}) {
  if (POINTER_TYPES[type]) {
    target.dispatchEvent(
      new PointerEvent(POINTER_TYPES[type], {
        ...pointerAt(x, y),
        bubbles: true,
        button: type === 'mousemove' ? -1 : 0,
        buttons: type === 'mouseup' ? 0 : (extra.buttons ?? 1),
        pointerType: 'mouse',
        isPrimary: true,
      }),
    );
  }
  target.dispatchEvent(
    new MouseEvent(type, {
      ...pointerAt(x, y),
      bubbles: type !== 'mouseenter' && type !== 'mouseleave',
      button: 0,
      buttons: type === 'mouseup' || type === 'mouseleave' ? 0 : 1,
      ...extra,
    }),
  );
}

const targetAt = (x, y) => document.elementFromPoint(x, y) ?? document.body;

const placeOf = (x, y, target) => 'at ' + x + ', ' + y + ' over ' + (target.className || target.tagName);

/** The board's scroll area: the program's section around the board, the bare page's own view. */
const scroller = () => document.querySelector('.timetable-section') ?? document.scrollingElement;

// One notch of the wheel: the engine scrolls by the view's height to the power of two thirds, as
// GTK does, and reports that distance as the wheel event's deltaY (86 px in a window 800 high).
const notch = () => Math.round(Math.pow(window.innerHeight, 2 / 3));

/**
 * One notch of the wheel over the middle of the scroll area's visible part, with Ctrl held or
 * not. A page's own listeners take it; a plain notch that none of them cancelled then scrolls
 * the area by its distance, as the engine scrolls for a notch from the device (it does not for
 * an event made by script). The engine spreads a notch's scroll over a few frames; here it is
 * made in one, the frame after it drawing the notch's whole distance.
 */
function wheelNotch(deltaY, ctrlKey) {
  const view = scroller();
  const box = view.getBoundingClientRect();
  const x = Math.round((Math.max(0, box.left) + Math.min(innerWidth, box.right)) / 2);
  const y = Math.round((Math.max(0, box.top) + Math.min(innerHeight, box.bottom)) / 2);
  const target = targetAt(x, y);
  return {
    dispatch() {
      const wheel = new WheelEvent('wheel', {
        ...pointerAt(x, y),
        bubbles: true,
        deltaY,
        deltaMode: WheelEvent.DOM_DELTA_PIXEL,
        ctrlKey,
      });
      if (target.dispatchEvent(wheel) && !ctrlKey) view.scrollTop += deltaY;
    },
    where: placeOf(x, y, target),
  };
}

/** The pointer move of a pointer gesture's k-th step, to the place it answers for k. */
function pointerStep(gesture, k) {
  const { x, y } = gesture.at(k);
  const target = targetAt(x, y);
  return {
    dispatch: () => mouse(target, 'mousemove', x, y, { buttons: gesture.buttons ?? 1 }),
    where: placeOf(x, y, target),
  };
}

/** The middle track area and its second block from the top, scrolled into the middle of the view. */
async function subject() {
  const areas = document.querySelectorAll('.track-area');
  const area = areas[Math.floor(areas.length / 2)];
  const blocks = [...area.querySelectorAll('.time-block')].sort((a, b) => a.offsetTop - b.offsetTop);
  const block = blocks[1];
  block.scrollIntoView({ block: 'center', inline: 'center' });
  await frameDrawn();
  await frameDrawn();
  return { area, block };
}

// Each pointer gesture presses, answers the pointer position of its k-th step and the element
// that step changes, and lets go. Every step lands on a place 15 minutes (20 px) from the last.
// The view's gestures answer instead what their k-th step dispatches ('prepare'), and a
// gesture whose change shows in no element's style answers the value that changes ('state').
const gestures = {
  // A drag as a user makes one: the bottom edge of a block pulled 30 minutes down in two steps
  // and let go there, then the next block's; nothing returns. (The resize below is the worst
  // case: back and forth over one step, so that every step toggles what a step can toggle.)
  async drag() {
    const { area } = await subject();
    const blocks = [...area.querySelectorAll('.time-block')].sort((a, b) => a.offsetTop - b.offsetTop);
    let pressed = null;
    const press = async () => {
      const block = blocks[1 + (blocksDragged++ % (blocks.length - 1))];
      block.scrollIntoView({ block: 'center', inline: 'center' });
      await frameDrawn();
      const handle = block.querySelector('.resize-handle.bottom');
      const box = handle.getBoundingClientRect();
      pressed = { block, x: box.left + box.width / 2, y: box.top + box.height / 2 };
      mouse(handle, 'mousedown', pressed.x, pressed.y);
      await frameDrawn();
    };
    const release = () => pressed && mouse(targetAt(pressed.x, pressed.y), 'mouseup', pressed.x, pressed.y);
    return {
      async before(k) {
        if (k % 2 !== 0) return;
        release();
        await press();
      },
      at: (k) => ({ x: pressed.x, y: pressed.y + (k % 2 === 0 ? 20 : 40) }),
      changed: () => pressed.block,
      release,
    };
  },

  async resize() {
    const { block } = await subject();
    const handle = block.querySelector('.resize-handle.bottom');
    const box = handle.getBoundingClientRect();
    const x = box.left + box.width / 2;
    const y = box.top + box.height / 2;
    mouse(handle, 'mousedown', x, y);
    return {
      at: (k) => ({ x, y: y + (k % 2 === 0 ? 20 : 0) }),
      changed: () => block,
      release: () => mouse(targetAt(x, y), 'mouseup', x, y),
    };
  },

  async move() {
    const { area, block } = await subject();
    const box = block.querySelector('.block-content').getBoundingClientRect();
    const x = box.left + box.width / 2;
    const y = box.top + box.height / 2;
    mouse(block.querySelector('.block-content'), 'mousedown', x, y);
    mouse(targetAt(x, y + 10), 'mousemove', x, y + 10);
    return {
      at: (k) => ({ x, y: y + (k % 2 === 0 ? 40 : 20) }),
      // The outline stays in the pressed block's area, since the pointer keeps to its column.
      // Looking for it there, not in the whole document, keeps the search out of the figure:
      // a page that draws it after the listeners looks twice.
      changed: () => area.querySelector('.drag-ghost'),
      release: () => {
        window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
        mouse(targetAt(x, y), 'mouseup', x, y);
      },
    };
  },

  async hover() {
    const { area } = await subject();
    area.scrollIntoView({ block: 'start', inline: 'center' });
    await frameDrawn();
    const box = area.getBoundingClientRect();
    const x = box.left + box.width / 2;
    // The free two hours above the first block: the preview follows between 06:45 and 07:15.
    const y = box.top + 60;
    mouse(area, 'mouseenter', x, y, { buttons: 0 });
    return {
      at: (k) => ({ x, y: y + (k % 2 === 0 ? 40 : 0) }),
      changed: () => area.querySelector('.hover-preview'),
      release: () => mouse(area, 'mouseleave', x, y),
    };
  },

  // The wheel turned a notch at a time from the top of the board down to its end and back up,
  // over the middle track.
  async scroll() {
    await subject();
    const view = scroller();
    view.scrollTop = 0;
    await frameDrawn();
    let down = true;
    return {
      prepare() {
        const distance = notch();
        const room = down ? view.scrollHeight - view.clientHeight - view.scrollTop : view.scrollTop;
        if (room < distance) down = !down;
        return wheelNotch(down ? distance : -distance, false);
      },
      changed: () => view,
      state: () => view.scrollTop,
      release() {},
    };
  },

  // A click on the next day's tab: the board draws the other day's blocks.
  async day() {
    await subject();
    const tabs = () => document.querySelectorAll('.day-tab');
    const click = (index) => {
      const tab = tabs()[index % tabs().length];
      return { dispatch: () => tab.click(), where: 'on the tab ' + tab.textContent.trim() };
    };
    return {
      prepare: (k) => click(k + 1),
      // The current day's tab is another element at each switch; a block's element may stay, drawing
      // a block of the other day, and that block may lie where the one before it lay.
      changed: () => document.querySelector('.day-tab.active'),
      release: () => click(0).dispatch(),
    };
  },

  // One notch of the wheel with Ctrl held over the board, in and out by turns: every block,
  // grid line and hour moves to its place at the other zoom.
  async zoom() {
    const { block } = await subject();
    let zoomedIn = false;
    const turn = () => {
      zoomedIn = !zoomedIn;
      return wheelNotch(zoomedIn ? -notch() : notch(), true);
    };
    return {
      prepare: turn,
      changed: () => block,
      release: () => zoomedIn && turn().dispatch(),
    };
  },
};

// The blocks dragged so far, over every batch of steps, so that each drag takes a block of its own.
let blocksDragged = 0;

let spinsPerTick = 0;

/** The time at the start of the next tick of the clock. */
function nextTick() {
  const now = performance.now();
  let next;
  while ((next = performance.now()) === now);
  return next;
}

/**
 * The time now, within the current tick by the spins left until the next one, and the start of
 * that next tick, where the spinning ended and the next part begins.
 */
function preciseNow() {
  const now = performance.now();
  let spins = 0;
  let next;
  while ((next = performance.now()) === now) spins++;
  return [now + Math.max(0, 1 - spins / spinsPerTick), next];
}

function calibrate() {
  const counts = [];
  for (let i = 0; i < 21; i++) {
    nextTick();
    const now = performance.now();
    let spins = 0;
    while (performance.now() === now) spins++;
    counts.push(spins);
  }
  counts.sort((a, b) => a - b);
  // A thread that lost its processor in every tick counted nothing; one spin keeps the share finite.
  spinsPerTick = Math.max(1, counts[counts.length >> 1]);
}

/** The element a gesture's step changes and the value of it that changes: its style unless told. */
function stateOf(gesture) {
  const element = gesture.changed() ?? null;
  return { element, value: gesture.state ? gesture.state() : (element?.getAttribute('style') ?? null) };
}

/**
 * One step: dispatch, the page's updates, then style and layout forced by a layout read;
 * answers the whole and its parts: the listeners, the updates after them, style and layout;
 * and apart from the whole, the time to the end of the frame drawn after the step.
 */
async function step(gesture, k) {
  await gesture.before?.(k);
  const { dispatch, where } = gesture.prepare ? gesture.prepare(k) : pointerStep(gesture, k);
  const before = stateOf(gesture);
  const started = nextTick();
  dispatch();
  const [dispatched, updating] = preciseNow();
  let now = stateOf(gesture);
  // The updates run as microtasks after the listeners; one that a page puts off to a later task
  // is waited for too, for as long as a loaded machine takes.
  for (let turn = 0; now.element === before.element && now.value === before.value; turn++) {
    if (turn < 100) {
      await null;
    } else if (performance.now() - started < PATIENCE_MINUTES * 60_000) {
      await nextTask();
    } else {
      throw new Error('step ' + k + ' changed nothing in ' + PATIENCE_MINUTES + ' minutes ' + where);
    }
    now = stateOf(gesture);
  }
  const [updated, layingOut] = preciseNow();
  void (now.element ?? document.body).offsetHeight;
  const [ended] = preciseNow();
  await frameDrawn();
  const [framed] = preciseNow();
  const listeners = dispatched - started;
  const updates = updated - updating;
  const layout = ended - layingOut;
  return { total: listeners + updates + layout, listeners, updates, layout, frame: framed - started };
}

window.boardBench = {
  frameDrawn,
  until,

  /**
   * The milliseconds from showing the board again after it was taken out of rendering to the end
   * of the frame that draws it: the engine's style, layout and paint of the board's elements as
   * they stand, without any of the page's script.
   */
  async restyle() {
    const board = document.querySelector('.timetable');
    board.style.display = 'none';
    await frameDrawn();
    await frameDrawn();
    const started = performance.now();
    board.style.display = '';
    await frameDrawn();
    return performance.now() - started;
  },

  /** Times 'count' steps of the gesture after 'warmup' untimed ones; answers their parts. */
  async steps(kind, count, warmup) {
    const gesture = await gestures[kind]();
    if (kind === 'hover') gesture.buttons = 0;
    await frameDrawn();
    calibrate();
    const samples = [];
    try {
      for (let k = 0; k < warmup + count; k++) {
        const parts = await step(gesture, k).catch((error) => {
          throw new Error(kind + ': ' + error.message);
        });
        if (k >= warmup) samples.push(parts);
      }
    } finally {
      gesture.release();
      await frameDrawn();
    }
    return samples;
  },

  /**
   * Drives the gesture for 'seconds' at 60 pointer moves a second and answers the frames per
   * second that the engine delivered meanwhile, from the frames' own time stamps.
   */
  async framesPerSecond(kind, seconds) {
    const gesture = await gestures[kind]();
    const buttons = kind === 'hover' ? 0 : 1;
    await frameDrawn();
    const stamps = [];
    let running = true;
    const record = (time) => {
      stamps.push(time);
      if (running) requestAnimationFrame(record);
    };
    requestAnimationFrame(record);
    const started = performance.now();
    let moves = 0;
    await new Promise((done) => {
      const move = () => {
        if (performance.now() - started >= seconds * 1000) return done();
        const { x, y } = gesture.at(moves++);
        mouse(targetAt(x, y), 'mousemove', x, y, { buttons });
        setTimeout(move, Math.max(0, started + (moves * 1000) / 60 - performance.now()));
      };
      move();
    });
    running = false;
    gesture.release();
    await frameDrawn();
    const span = stamps[stamps.length - 1] - stamps[0];
    return { fps: span > 0 ? ((stamps.length - 1) * 1000) / span : 0, moves };
  },
};
`;

/**
 * The bare page: the board's elements with their nesting and classes, absolutely positioned,
 * and the least a page needs to follow the pointer: a window listener that sets one element's
 * height or top. It builds itself from the document text in 'window.boardDocumentText'. Above
 * it a strip of day tabs puts another day's blocks in the tracks, and Ctrl with the wheel moves
 * every element to its place at the next zoom, as the board does.
 */
export const BARE_PAGE_SCRIPT = String.raw`
const STYLE = ${'`'}
  body { margin: 0; background: #0d0d0d; color: #f5f5f5; font-family: sans-serif; }
  .timetable { display: flex; width: max-content; gap: 2px; background: #333; border: 1px solid #333; margin: 16px; }
  .time-column { width: 60px; flex-shrink: 0; background: #1a1a1a; }
  .time-markers { position: relative; }
  .time-marker { position: absolute; left: 0; right: 0; font: 10px monospace; color: #888; text-align: center; }
  .track-column { position: relative; flex: 0 0 240px; width: 240px; background: #1a1a1a; }
  .header-cell { box-sizing: border-box; height: 36px; display: flex; align-items: center; padding: 0 8px;
    border-bottom: 2px solid #fc0; font: 700 10.4px sans-serif; text-transform: uppercase; color: #fc0; }
  .track-area { position: relative; isolation: isolate; background: #121212;
    contain: strict; content-visibility: auto; }
  .grid-line, .hover-preview, .drag-ghost { position: absolute; pointer-events: none; left: 0; right: 0; }
  .grid-line { height: 1px; background: #333; }
  .hover-preview { left: 4px; right: 4px; z-index: 2; box-sizing: border-box; border: 1px dashed #666; height: 80px; }
  .drag-ghost { left: 4px; right: 4px; z-index: 60; box-sizing: border-box; border: 2px dashed #fc0; }
  .time-block { position: absolute; left: 4px; right: 4px; box-sizing: border-box; z-index: 1;
    border: 1px solid #333; background: #1a1a1a; box-shadow: inset 3px 0 0 #0c6; }
  .block-content { box-sizing: border-box; height: 100%; display: flex; flex-direction: column;
    justify-content: center; gap: 0.25rem; padding: 0.5rem 0.5rem 0.5rem 0.75rem; overflow: hidden; }
  .block-content > * { flex-shrink: 0; }
  .block-title { font: 700 0.8rem sans-serif; text-transform: uppercase; white-space: nowrap;
    overflow: hidden; text-overflow: ellipsis; }
  .block-time, .block-meta { font: 0.65rem monospace; color: #888; white-space: nowrap; }
  .resize-handle { position: absolute; left: 0; right: 0; height: 14px; z-index: 5; }
  .resize-handle.top { top: -4px; }
  .resize-handle.bottom { bottom: -4px; }
  .day-tabs { display: flex; gap: 4px; margin: 16px 16px 0; }
  .day-tab { font: 12px sans-serif; color: #888; background: #1a1a1a; border: 1px solid #333; }
  .day-tab.active { color: #fc0; border-color: #fc0; }
${'`'};

const clock = (minutes) =>
  String(Math.floor(minutes / 60)).padStart(2, '0') + ':' + String(minutes % 60).padStart(2, '0');

function element(parent, className, text) {
  const child = document.createElement('div');
  child.className = className;
  if (text !== undefined) child.textContent = text;
  parent.appendChild(child);
  return child;
}

// The program's zoom: 20 px an hour a notch, between 40 and 200.
const ZOOM_STEP = 20;
const MIN_PIXELS_PER_HOUR = 40;
const MAX_PIXELS_PER_HOUR = 200;

/**
 * The board built last: the document, its zoom, and the elements a day switch or a zoom step
 * reaches: the hour markers, each track's area and grid lines, and the blocks shown.
 */
let bare = null;

const boardHeight = () => (bare.document.config.endHour - bare.document.config.startHour) * bare.pixelsPerHour;

/** Places a block's view at the zoom and gives it the lines its height has room for. */
function placeBlock({ view, content, block }) {
  const perMinute = bare.pixelsPerHour / 60;
  const height = (block.endMinutes - block.startMinutes) * perMinute;
  view.style.cssText =
    'top: ' + (block.startMinutes - bare.document.config.startHour * 60) * perMinute + 'px; height: ' + height + 'px';
  const lines = [];
  if (height >= 25) lines.push(['block-title', block.title]);
  if (height >= 40) lines.push(['block-time', clock(block.startMinutes) + ' - ' + clock(block.endMinutes)]);
  if (height >= 60 && block.meta) lines.push(['block-meta', block.meta]);
  if (content.childElementCount === lines.length) return;
  content.replaceChildren();
  for (const [className, text] of lines) element(content, className, text);
}

/** Puts the day's blocks in the tracks, in place of those shown. */
function showDay(day) {
  for (const shown of bare.blocks) shown.view.remove();
  bare.blocks = [];
  for (const block of bare.document.blocks) {
    const area = block.day === day ? bare.areas.get(block.trackId) : undefined;
    if (!area) continue;
    const view = element(area, 'time-block');
    element(view, 'resize-handle top');
    const content = element(view, 'block-content');
    element(view, 'resize-handle bottom');
    const shown = { view, content, block };
    placeBlock(shown);
    bare.blocks.push(shown);
  }
  for (const tab of bare.tabs.children) tab.classList.toggle('active', tab.textContent === day);
}

/** Moves every element to its place at the zoom 'pixelsPerHour'. */
function zoomTo(pixelsPerHour) {
  bare.pixelsPerHour = Math.min(MAX_PIXELS_PER_HOUR, Math.max(MIN_PIXELS_PER_HOUR, pixelsPerHour));
  const height = boardHeight() + 'px';
  bare.times.style.height = height;
  bare.markers.forEach((marker, hour) => (marker.style.top = hour * bare.pixelsPerHour + 'px'));
  for (const [area, lines] of bare.gridLines) {
    area.style.height = height;
    lines.forEach((line, hour) => (line.style.top = hour * bare.pixelsPerHour + 'px'));
  }
  for (const shown of bare.blocks) placeBlock(shown);
}

/** Builds the selected day of the document as plain elements, in place of what the page shows. */
window.buildBareBoard = function () {
  const parsed = JSON.parse(window.boardDocumentText);
  const { startHour, endHour } = parsed.config;
  bare = { document: parsed, pixelsPerHour: parsed.config.pixelsPerHour, areas: new Map(), gridLines: new Map(), markers: [], blocks: [] };
  bare.tabs = document.createElement('div');
  bare.tabs.className = 'day-tabs';
  for (const day of parsed.days) {
    const tab = document.createElement('button');
    tab.className = 'day-tab';
    tab.textContent = day;
    tab.addEventListener('click', () => showDay(day));
    bare.tabs.appendChild(tab);
  }
  const height = boardHeight();
  const board = document.createElement('div');
  board.className = 'timetable';
  bare.times = element(element(board, 'time-column'), 'time-markers');
  bare.times.style.height = height + 'px';
  for (let hour = startHour; hour < endHour; hour++) {
    const marker = element(bare.times, 'time-marker', clock(hour * 60));
    marker.style.top = (hour - startHour) * bare.pixelsPerHour + 'px';
    bare.markers.push(marker);
  }
  for (const track of parsed.tracks) {
    const column = element(board, 'track-column');
    element(column, 'header-cell', track.name);
    const area = element(column, 'track-area');
    area.style.height = height + 'px';
    const lines = [];
    for (let hour = startHour; hour < endHour; hour++) {
      const line = element(area, 'grid-line');
      line.style.top = (hour - startHour) * bare.pixelsPerHour + 'px';
      lines.push(line);
    }
    bare.areas.set(track.id, area);
    bare.gridLines.set(area, lines);
  }
  showDay(parsed.currentDay);
  document.body.replaceChildren(bare.tabs, board);
};

if (!document.getElementById('bare-style')) {
  const style = document.createElement('style');
  style.id = 'bare-style';
  style.textContent = STYLE;
  document.head.appendChild(style);

  const snap = (dy) => Math.round(dy / 20) * 20;
  let gesture = null;
  document.addEventListener('mousedown', (event) => {
    const block = event.target.closest('.time-block');
    if (!block) return;
    if (event.target.closest('.resize-handle')) {
      gesture = { kind: 'resize', block, startY: event.clientY, height: block.offsetHeight };
    } else {
      const ghost = element(block.parentElement, 'drag-ghost');
      ghost.style.cssText = 'top: ' + block.offsetTop + 'px; height: ' + block.offsetHeight + 'px';
      gesture = { kind: 'move', ghost, startY: event.clientY, top: block.offsetTop };
    }
  });
  let preview = null;
  window.addEventListener('mousemove', (event) => {
    const dy = event.clientY - (gesture?.startY ?? 0);
    if (gesture?.kind === 'resize') {
      gesture.block.style.height = gesture.height + snap(dy) + 'px';
    } else if (gesture?.kind === 'move') {
      gesture.ghost.style.top = gesture.top + snap(dy) + 'px';
    } else if (gesture === null) {
      const area = event.target.closest?.('.track-area');
      if (!area || event.target.closest('.time-block')) return;
      if (preview?.parentElement !== area) preview = element(area, 'hover-preview');
      preview.style.top = event.clientY - area.getBoundingClientRect().top - 40 + 'px';
    }
  });
  const end = () => {
    if (gesture?.kind === 'move') gesture.ghost.remove();
    gesture = null;
  };
  // A pointer leaving a track takes its preview along, as on the board.
  document.addEventListener(
    'mouseleave',
    (event) => event.target === preview?.parentElement && preview.remove(),
    true,
  );
  window.addEventListener('mouseup', end);
  window.addEventListener('keydown', (event) => event.key === 'Escape' && end());
  window.addEventListener(
    'wheel',
    (event) => {
      if (!event.ctrlKey) return;
      event.preventDefault();
      zoomTo(bare.pixelsPerHour + (event.deltaY > 0 ? -ZOOM_STEP : ZOOM_STEP));
    },
    { passive: false },
  );
}
`;
