// The board at festival scale in the real program (the test build under WebKitWebDriver) and,
// beside it, the same elements on a bare page in a bare WebKitGTK window of the same engine,
// with the same containment of the track areas. For each size it prints the median and 95th
// percentile of: open to board shown, and its two parts: the page's script until every block
// is in the page, and the engine's style, layout and paint after it; the engine's restyle of the
// board once it is drawn, in which no script runs, so that it bounds what the page's script can
// win on the open; one step of a resize back and forth over one step (the worst case), of a
// drag that pulls an edge 30 minutes one way, of a move and of a hover; the frame drawn after a
// resize and after a drag step; the frames per second during a continuous resize; and the web
// process's resident memory after the open; with the ratio of the program to the bare page.
// Up to 5,000 blocks a day it times too how the view changes: a notch of the wheel that
// scrolls the board, a switch to another day's tab and a zoom step of Ctrl with the wheel, each
// with the frame drawn after it. The load average is printed
// before and after each size, and a size whose step figures moved by more than a third between
// the first and the second half of their samples is measured again. Then one track holding a
// pile of blocks at one time is opened beside the same number of blocks that overlap nothing.
// Nothing waits a fixed time or a fixed number of tries for the pages: a loaded machine only
// makes the run longer, and only a wait of minutes is taken for a hang.
// Needs an X display (make bench); DAYLOOM_BOARD_SIZES=500,5000 measures fewer sizes,
// DAYLOOM_BOARD_KINDS=day,zoom fewer steps, and DAYLOOM_BOARD_PILE=0 leaves the pile out.

import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import {
  CPU_PAINTING,
  environmentOf,
  residentMiB,
  startProgram,
  testHostBinary,
  webProcessesOf,
} from '../e2e/harness.mjs';
import { plannerDataHome, startPlanner } from '../e2e/planner.mjs';
import { boardDocument, pileDocument, smallDocument } from './board_document.mjs';
import { BARE_PAGE_SCRIPT, MEASURING_SCRIPT } from './board_page_script.mjs';

const SIZES = (process.env.DAYLOOM_BOARD_SIZES ?? '500,1500,5000,20000').split(',').map(Number);
const PILE = Number(process.env.DAYLOOM_BOARD_PILE ?? 4000);
const PILE_OPENS = 5;
/** How often a size whose figures were unsteady is measured again. */
const REPEATS = 2;
const STEPS = Number(process.env.DAYLOOM_BOARD_STEPS ?? 60);
const WARMUP_STEPS = 6;
const DRIVE_SECONDS = 2;
const DRIVES = 3;
const opensFor = (size) => (size >= 20_000 ? 3 : 7);
const stepsFor = (size) => (size >= 20_000 ? Math.min(STEPS, 20) : STEPS);
const bareBinary =
  process.env.DAYLOOM_BARE_WINDOW ??
  join(dirname(testHostBinary), 'bench', 'dayloom_driven_bare_window');

const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => {
  const s = sorted(values);
  const middle = s.length >> 1;
  return s.length % 2 ? s[middle] : (s[middle - 1] + s[middle]) / 2;
};
const p95 = (values) =>
  sorted(values)[Math.min(values.length - 1, Math.ceil(values.length * 0.95) - 1)];

// ---------------------------------------------------------------------------------------------
// Driving a page for as long as it takes.

/** How long the start of a page, or one call into it, may take before it counts as a hang. */
const START_PATIENCE_MS = 5 * 60_000;
const CALL_PATIENCE_MS = 30 * 60_000;
/** How long one WebDriver command waits in the page for a call before it asks again. */
const ASK_EVERY_MS = 60_000;
let calls = 0;

/**
 * Runs a function body in the page like `runInPage`, for as long as it takes. A WebDriver
 * command, and the HTTP request that carries it, gives up after minutes, which a large board on
 * a loaded machine can take: so the call runs on in the page, and each command only waits a
 * minute for it before the next one asks again. The asking costs the page a moment a minute.
 */
async function inPage(app, body, args = []) {
  const id = calls++;
  await app.runInPage(
    `(window.benchCalls ??= new Map()).set(${id}, (async function () { ${body} }).apply(null, arguments));`,
    args,
  );
  const started = Date.now();
  for (;;) {
    const answer = await app.runInPage(
      `const [id, wait] = arguments;
       const call = window.benchCalls.get(id);
       let timer;
       const asked = new Promise((later) => (timer = setTimeout(later, wait, null)));
       try {
         return await Promise.race([call.then((value) => ({ value })), asked]);
       } finally {
         clearTimeout(timer);
         call.then(() => window.benchCalls.delete(id), () => window.benchCalls.delete(id));
       }`,
      [id, ASK_EVERY_MS],
    );
    if (answer) return answer.value;
    if (Date.now() - started > CALL_PATIENCE_MS) {
      throw new Error(
        `a call into the page still runs after ${CALL_PATIENCE_MS / 60_000} minutes: ${body.trim().slice(0, 80)}`,
      );
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Resident memory of the web processes below a process.

/** The summed VmRSS in MiB of the WebKitWebProcess descendants of `pid`. */
async function webProcessMemory(pid) {
  const processes = await webProcessesOf(pid);
  if (processes.length === 0) throw new Error(`no web process found below ${pid}`);
  let total = 0;
  for (const child of processes) total += await residentMiB(child).catch(() => 0);
  return total;
}

/**
 * Lets the page idle a moment, so that what the opens left for later (the collection of the
 * documents they replaced among it) has run: a user takes the board in before the first gesture.
 */
async function settle(app) {
  await inPage(app, 'await window.boardBench.frameDrawn(); await window.boardBench.frameDrawn();');
  await delay(1500);
}

/** The web process's memory once the page has settled. */
async function settledMemory(app) {
  await settle(app);
  return webProcessMemory(await app.pid());
}

// ---------------------------------------------------------------------------------------------
// The two pages.

/**
 * The program's value of the engine's switch to painting on the processor. The bare window is
 * given the same, so that both pages are painted alike and the ratios compare the pages.
 */
async function paintingOf(app) {
  const [web] = await webProcessesOf(await app.pid());
  return (await environmentOf(web))[CPU_PAINTING];
}

/**
 * Opens a file from File > Open Recent and answers the milliseconds from the click to the end
 * of the first frame that shows all `expected` blocks (`total`), and of them those until all the
 * blocks are in the page (`script`: the host's read, the store's open and the mount), so that the
 * rest is the engine's style, layout and paint of what the script made.
 */
function openRecent(app, path, expected) {
  return inPage(
    app,
    `const [path, expected] = arguments;
     const { frameDrawn, until } = window.boardBench;
     // Right after start the page may still be drawn again once its settings arrive, which
     // closes a menu opened before, and the recent entries come with the settings: so the menu
     // and its submenu are opened again until the entry shows.
     const item = await until(() => {
       const file = [...document.querySelectorAll('.toolbar .dropdown button')].find((b) => b.textContent.trim() === 'File');
       if (file && file.getAttribute('aria-expanded') !== 'true') return void file.click();
       const recent = document.querySelector('.dropdown-item.has-submenu');
       if (recent && recent.getAttribute('aria-expanded') !== 'true') return void recent.dispatchEvent(new MouseEvent('mouseenter'));
       return [...document.querySelectorAll('.submenu .dropdown-item')].find((e) => e.title === path);
     }, 'entry ' + path + ' under File > Open Recent');
     const blocks = document.getElementsByClassName('time-block');
     // An observer hears of the page's changes at the end of the task that made them, before
     // the engine styles and lays them out.
     let script = null;
     const observer = new MutationObserver(() => {
       if (script === null && blocks.length === expected) script = performance.now() - started;
     });
     observer.observe(document.body, { childList: true, subtree: true });
     const started = performance.now();
     item.click();
     await until(() => blocks.length === expected, expected + ' blocks on the board of ' + path);
     await new Promise((done) => {
       const channel = new MessageChannel();
       channel.port1.onmessage = () => done();
       channel.port2.postMessage(null);
     });
     observer.disconnect();
     return { total: performance.now() - started, script };`,
    [path, expected],
  );
}

/** Builds the bare board; answers the same parts as `openRecent`, the script being the build. */
function buildBare(app) {
  return inPage(
    app,
    `
    const started = performance.now();
    window.buildBareBoard();
    const script = performance.now() - started;
    await window.boardBench.frameDrawn();
    return { total: performance.now() - started, script };`,
  );
}

/** Adds one open's parts to the result's lists of them. */
function addOpen(result, { total, script }) {
  result.open.push(total);
  result.openScript.push(script);
  result.openEngine.push(total - script);
}

const RESTYLES = 5;

async function restyles(app) {
  const samples = [];
  for (let i = 0; i < RESTYLES; i++) {
    samples.push(await inPage(app, 'return window.boardBench.restyle()'));
  }
  return samples;
}

// The steps go in batches, each pressing and letting go again (each switching back to the
// first day, each zooming back), as when one page call had to end within five minutes.
const BATCH = 10;

const KINDS = ['resize', 'drag', 'move', 'hover'];
/** How the view changes, timed up to `VIEW_SIZES` blocks a day; a switch or a zoom redraws every block. */
const VIEW_KINDS = ['scroll', 'day', 'zoom'];
const VIEW_SIZES = 5_000;
const REDRAW_STEPS = 20;
/** The kinds that `DAYLOOM_BOARD_KINDS` names (all by default); the fps drives go with 'resize'. */
const CHOSEN_KINDS = process.env.DAYLOOM_BOARD_KINDS?.split(',');
const chosen = (kind) => !CHOSEN_KINDS || CHOSEN_KINDS.includes(kind);
const kindsFor = (size) => (size <= VIEW_SIZES ? [...KINDS, ...VIEW_KINDS] : KINDS).filter(chosen);
const stepsOf = (kind, steps) =>
  kind === 'day' || kind === 'zoom' ? Math.min(steps, REDRAW_STEPS) : steps;

async function measureGestures(app, result, size) {
  result.parts = {};
  for (const kind of kindsFor(size)) {
    const samples = [];
    const steps = stepsOf(kind, stepsFor(size));
    for (let done = 0; done < steps; done += BATCH) {
      samples.push(
        ...(await inPage(
          app,
          'return window.boardBench.steps(arguments[0], arguments[1], arguments[2])',
          [kind, Math.min(BATCH, steps - done), done === 0 ? WARMUP_STEPS : 2],
        )),
      );
    }
    result[kind] = samples.map((parts) => parts.total);
    result[`${kind}Frame`] = samples.map((parts) => parts.frame);
    result.parts[kind] = Object.fromEntries(
      ['listeners', 'updates', 'layout'].map((part) => [part, median(samples.map((s) => s[part]))]),
    );
  }
  if (!chosen('resize')) return;
  result.fps = [];
  result.moves = [];
  for (let i = 0; i < DRIVES; i++) {
    const { fps, moves } = await inPage(
      app,
      'return window.boardBench.framesPerSecond("resize", arguments[0])',
      [DRIVE_SECONDS],
    );
    result.fps.push(fps);
    result.moves.push(moves);
  }
}

async function measureProgram(
  size,
  folder,
  { name = `board-${size}.json`, opens, gestures = true } = {},
) {
  const document = JSON.parse(await readFile(join(folder, name), 'utf8'));
  const dayBlocks = document.blocks.filter((b) => b.day === document.currentDay).length;
  const big = join(folder, name);
  const small = join(folder, 'small.json');
  const dataHome = await plannerDataHome({ recentProjects: [big, small] });
  const app = await startPlanner({ dataHome, readyTimeoutMs: START_PATIENCE_MS });
  const result = { open: [], openScript: [], openEngine: [] };
  try {
    await app.session.setTimeouts({ script: 600_000 });
    await app.runInPage(MEASURING_SCRIPT);
    addOpen(result, await openRecent(app, big, dayBlocks));
    result.memory = await settledMemory(app);
    result.painting = await paintingOf(app);
    for (let i = 1; i < (opens ?? opensFor(size)); i++) {
      await openRecent(app, small, 1);
      addOpen(result, await openRecent(app, big, dayBlocks));
    }
    if (gestures) {
      await settle(app);
      result.restyle = await restyles(app);
      await measureGestures(app, result, size);
    }
  } finally {
    await app.stop();
    await rm(dataHome, { recursive: true, force: true });
  }
  return result;
}

async function measureBare(size, text, painting) {
  const app = await startProgram({
    binary: bareBinary,
    env: painting === undefined ? {} : { [CPU_PAINTING]: painting },
    ready: 'document.readyState === "complete"',
    readyTimeoutMs: START_PATIENCE_MS,
  });
  const result = { open: [], openScript: [], openEngine: [] };
  try {
    await app.session.setTimeouts({ script: 600_000 });
    await app.runInPage(MEASURING_SCRIPT + BARE_PAGE_SCRIPT);
    // The text goes over in pieces; one WebDriver message of many megabytes is slow to pass.
    await app.runInPage('window.boardDocumentText = "";');
    const PIECE = 1 << 20;
    for (let at = 0; at < text.length; at += PIECE) {
      await app.runInPage('window.boardDocumentText += arguments[0];', [
        text.slice(at, at + PIECE),
      ]);
    }
    addOpen(result, await buildBare(app));
    result.memory = await settledMemory(app);
    for (let i = 1; i < opensFor(size); i++) {
      await inPage(app, 'document.body.replaceChildren(); await window.boardBench.frameDrawn();');
      addOpen(result, await buildBare(app));
    }
    await settle(app);
    result.restyle = await restyles(app);
    await measureGestures(app, result, size);
  } finally {
    await app.stop();
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// The table.

const MEASURES = [
  ['open to board shown', 'open', 'ms'],
  ['  of it, script to blocks in page', 'openScript', 'ms'],
  ['  of it, engine after the script', 'openEngine', 'ms'],
  ['restyle of the drawn board', 'restyle', 'ms'],
  ['resize step, +15 min and back', 'resize', 'ms'],
  ['frame after a resize step', 'resizeFrame', 'ms'],
  ['drag step, 30 min one way', 'drag', 'ms'],
  ['frame after a drag step', 'dragFrame', 'ms'],
  ['move step', 'move', 'ms'],
  ['hover step', 'hover', 'ms'],
  ['wheel-notch scroll step', 'scroll', 'ms'],
  ['frame after a scroll step', 'scrollFrame', 'ms'],
  ['day switch step', 'day', 'ms'],
  ['frame after a day switch', 'dayFrame', 'ms'],
  ['zoom step, Ctrl+wheel notch', 'zoom', 'ms'],
  ['frame after a zoom step', 'zoomFrame', 'ms'],
  ['fps, 2 s resize at 60 moves/s', 'fps', 'fps'],
  ['web process memory after open', 'memory', 'MiB'],
];

function figures(values) {
  const list = Array.isArray(values) ? values : [values];
  return { median: median(list), p95: p95(list), low: Math.min(...list) };
}

const cell = (text, width) => String(text).padStart(width);

function printHeader() {
  console.log(
    `board benchmark: ${STEPS} steps (20 at N = 20000; ${REDRAW_STEPS} of a day switch or zoom, up to N = ${VIEW_SIZES} as the scroll) in batches of ${BATCH} after warm-up steps, ${DRIVES} drives of ${DRIVE_SECONDS} s; p95 of the fps is its lowest drive`,
  );
  console.log(
    `${cell('N', 6)}  ${'measure'.padEnd(31)}${cell('median', 10)}${cell('p95', 10)}${cell('bare', 10)}${cell('bare p95', 10)}${cell('ratio', 8)}  unit`,
  );
}

/** The rows of one size, printed once it is measured so that a long run shows its progress. */
function printRows(size, { program, bare }) {
  const number = (value, unit) => (unit === 'ms' ? value.toFixed(2) : value.toFixed(1));
  for (const [label, key, unit] of MEASURES) {
    if (program[key] === undefined) continue;
    const a = figures(program[key]);
    const b = figures(bare[key]);
    const tail = (f) => (key === 'fps' ? f.low : f.p95);
    console.log(
      `${cell(size, 6)}  ${label.padEnd(31)}${cell(number(a.median, unit), 10)}${cell(number(tail(a), unit), 10)}${cell(number(b.median, unit), 10)}${cell(number(tail(b), unit), 10)}${cell((a.median / b.median).toFixed(2), 8)}  ${unit}`,
    );
  }
  if (program.moves) {
    console.log(
      `${cell(size, 6)}  pointer moves delivered per 2 s drive: ${median(program.moves)} (bare ${median(bare.moves)})`,
    );
  }
  const painted = program.painting === '1' ? 'on the processor' : 'through GL';
  console.log(
    `${cell(size, 6)}  both pages painted ${painted} (${CPU_PAINTING}=${program.painting ?? 'unset'})`,
  );
  for (const kind of Object.keys(program.parts)) {
    const parts = (of) =>
      Object.entries(of.parts[kind])
        .map(([part, ms]) => `${part} ${ms.toFixed(2)}`)
        .join(', ');
    console.log(
      `${cell(size, 6)}  ${kind} step medians, ms: ${parts(program)}; bare ${parts(bare)}`,
    );
  }
}

/** The load average of the last minute, five and fifteen minutes, as `uptime` shows it. */
const loadText = () =>
  loadavg()
    .map((load) => load.toFixed(2))
    .join(', ');

/**
 * The step measures whose median in the second half of their samples differs from the first
 * half's by more than a third, as "resize 1.52x"; empty when the figures held steady.
 */
function unsteady({ program, bare }) {
  const moved = [];
  for (const [side, result] of [
    ['', program],
    ['bare ', bare],
  ]) {
    for (const key of [
      ...KINDS,
      'resizeFrame',
      'dragFrame',
      ...VIEW_KINDS.map((k) => `${k}Frame`),
    ]) {
      const values = result[key] ?? [];
      const half = values.length >> 1;
      if (half === 0) continue;
      const [a, b] = [median(values.slice(0, half)), median(values.slice(half))];
      const ratio = Math.max(a, b) / Math.min(a, b);
      if (ratio > 4 / 3) moved.push(`${side}${key} ${ratio.toFixed(2)}x`);
    }
  }
  return moved;
}

const mark = (ok) => (ok ? 'holds' : 'MISSED');

function printTargets(results) {
  const at = results.get(5_000);
  if (!at || CHOSEN_KINDS) return;
  const own = (key) => median(at.program[key]);
  const bare = (key) => median(at.bare[key]);
  const lines = ['', 'targets at N = 5000:'];
  const resize = own('resize');
  lines.push(
    `  resize step to forced layout at most 2.5 ms and 3x bare: ${resize.toFixed(2)} ms, ${(resize / bare('resize')).toFixed(2)}x  ${mark(resize <= 2.5 && resize / bare('resize') <= 3)}`,
  );
  const frame = own('resizeFrame') / bare('resizeFrame');
  lines.push(
    `  frame after a resize step at most 1.5x bare: ${own('resizeFrame').toFixed(2)} ms, ${frame.toFixed(2)}x  ${mark(frame <= 1.5)}`,
  );
  // The figures before the board read each track's list from the store, on a quiet machine.
  for (const [key, before] of [
    ['move', 1.4],
    ['hover', 1.3],
  ]) {
    lines.push(
      `  ${key} step no worse than ${before} ms: ${own(key).toFixed(2)} ms  ${mark(own(key) <= before)}`,
    );
  }
  const open = own('open') / bare('open');
  lines.push(`  open at most 2x bare: ${open.toFixed(2)}x  ${mark(open <= 2)}`);
  lines.push(
    `    (the drawn board's restyle alone, no script: ${own('restyle').toFixed(0)} ms, ${(own('restyle') / bare('open')).toFixed(2)}x the bare page's whole open)`,
  );
  const memory = at.program.memory / at.bare.memory;
  lines.push(`  memory at most 1.4x bare: ${memory.toFixed(2)}x  ${mark(memory <= 1.4)}`);
  const large = results.get(20_000);
  if (large) {
    const growth = median(large.program.resize) / resize;
    lines.push(
      `  resize step at 20000 at most 1.5x its cost at 5000: ${growth.toFixed(2)}x  ${mark(growth <= 1.5)}`,
    );
  }
  console.log(lines.join('\n'));
}

/** Opens a pile of blocks at one time in one track, and the same number overlapping nothing. */
async function measurePile(folder) {
  console.log('', `load average before the pile of ${PILE}: ${loadText()}`);
  const rows = [];
  for (const [label, document] of [
    ['overlapping nothing', boardDocument(PILE)],
    ['at one time in one track', pileDocument(PILE)],
  ]) {
    const name = `pile-${rows.length}.json`;
    await writeFile(join(folder, name), JSON.stringify(document, null, 2));
    const result = await measureProgram(PILE, folder, { name, opens: PILE_OPENS, gestures: false });
    rows.push({ label, open: median(result.open), memory: result.memory });
  }
  const [spread, pile] = rows;
  for (const row of rows) {
    console.log(
      `${cell(PILE, 6)}  blocks ${row.label.padEnd(26)} open ${row.open.toFixed(0).padStart(7)} ms, memory ${row.memory.toFixed(1).padStart(7)} MiB`,
    );
  }
  const open = pile.open / spread.open;
  const memory = pile.memory / spread.memory;
  console.log(
    `  a pile of ${PILE} opens in at most 2x the time of ${PILE} apart: ${open.toFixed(2)}x  ${mark(open <= 2)}`,
    `\n  and takes at most 1.5x the memory: ${memory.toFixed(2)}x  ${mark(memory <= 1.5)}`,
    `\nload average after the pile: ${loadText()}`,
  );
}

const folder = await mkdtemp(join(tmpdir(), 'dayloom-board-bench-'));
try {
  printHeader();
  await writeFile(join(folder, 'small.json'), JSON.stringify(smallDocument()));
  const results = new Map();
  for (const size of SIZES) {
    const text = JSON.stringify(boardDocument(size), null, 2);
    await writeFile(join(folder, `board-${size}.json`), text);
    for (let run = 0; ; run++) {
      console.log(`${cell(size, 6)}  load average before: ${loadText()}`);
      const program = await measureProgram(size, folder);
      const bare = await measureBare(size, text, program.painting);
      console.log(`${cell(size, 6)}  load average after: ${loadText()}`);
      results.set(size, { program, bare });
      const moved = unsteady({ program, bare });
      if (moved.length === 0 || run === REPEATS) {
        printRows(size, { program, bare });
        if (moved.length > 0) {
          console.log(
            `${cell(size, 6)}  still unsteady after ${REPEATS} repeats: ${moved.join(', ')}`,
          );
        }
        break;
      }
      console.log(
        `${cell(size, 6)}  figures moved by more than a third between halves (${moved.join(', ')}); measuring again`,
      );
    }
  }
  printTargets(results);
  if (PILE > 0) await measurePile(folder);
} finally {
  await rm(folder, { recursive: true, force: true });
}
