// Starts the test build of the program under WebKitWebDriver and drives it. Every program
// started here gets a fresh XDG_DATA_HOME, so no test sees another's settings file.
//
//   const app = await startProgram();          // window open, first page loaded
//   await app.invoke('host:fileService.fileExists', { path: '/tmp' });
//   await app.runInPage('return document.title');
//   await app.screenshot('/tmp/page.png');
//   await app.stop();
//
// The X display must already run (DISPLAY set); `make test-e2e` starts Xvfb and openbox.

import { spawn, execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { mkdtemp, writeFile, readFile, readdir, rm, chmod } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { promisify } from 'node:util';
import { Session } from './webdriver.mjs';

const repoRoot = resolve(import.meta.dirname, '../..');
export const testHostBinary =
  process.env.DAYLOOM_E2E_HOST ?? join(repoRoot, 'build', 'dayloom_e2e_host');
export const shippedBinary = process.env.DAYLOOM_HOST ?? join(repoRoot, 'build', 'dayloom');
const driverBinary = process.env.WEBKIT_WEBDRIVER ?? '/usr/bin/WebKitWebDriver';

// Programs still running when a test file ends (a failed test, an interrupted run) are ended
// with it, so none is left on the display.
const running = new Set();
process.on('exit', () => {
  for (const app of running) {
    for (const driver of app.drivers) driver.kill('SIGKILL');
    try {
      process.kill(Number(readFileSync(app.pidFile, 'utf8')), 'SIGKILL');
    } catch {
      // already gone
    }
  }
});

async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

/**
 * Starts WebKitWebDriver with `args` and waits, up to `timeoutMs`, until it listens; answers it
 * and its address.
 */
async function startDriver(args, env, timeoutMs = 15000) {
  const port = await freePort();
  const base = `http://127.0.0.1:${port}`;
  const driver = spawn(driverBinary, [`--port=${port}`, ...args], {
    env,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  await waitForDriver(base, driver, timeoutMs);
  return { driver, base };
}

async function waitForDriver(base, driver, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${driver.exitCode}`);
    try {
      const response = await fetch(`${base}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await delay(50);
  }
  throw new Error(`WebKitWebDriver did not start within ${timeoutMs / 1000} s`);
}

/**
 * Starts the test build in a fresh data folder and waits until its first page has loaded and
 * `hostBridge` is present. `env` adds environment variables for the program; a `binary` that is
 * not the program names its own `ready` condition; `readyTimeoutMs` bounds the driver's start
 * and the wait for the page (a benchmark beside a heavy load waits longer than a test).
 */
export async function startProgram({
  env = {},
  binary = testHostBinary,
  ready = 'document.readyState === "complete" && !!window.hostBridge',
  readyTimeoutMs = 15000,
} = {}) {
  const folder = await mkdtemp(join(tmpdir(), 'dayloom-e2e-'));
  const dataHome = join(folder, 'data');
  const statusFile = join(folder, 'exit-status');
  const pidFile = join(folder, 'pid');
  const errorFile = join(folder, 'stderr');
  // The driver starts the binary it is given; this wrapper records the program's process id
  // (the driver ends only the wrapper), its error stream and its exit status.
  const wrapper = join(folder, 'dayloom-under-test');
  await writeFile(
    wrapper,
    `#!/bin/sh\n"${binary}" "$@" 2>"${errorFile}" &\necho $! > "${pidFile}"\nwait $!\necho $? > "${statusFile}"\n`,
  );
  await chmod(wrapper, 0o755);

  const { driver, base } = await startDriver(
    [],
    { ...process.env, XDG_DATA_HOME: dataHome, ...env },
    readyTimeoutMs,
  );
  let driverLog = '';
  driver.stderr.on('data', (chunk) => (driverLog += chunk));
  const session = await Session.create(base, {
    'webkitgtk:browserOptions': { binary: wrapper, args: [] },
  });
  await session.setTimeouts({ script: 30000 });
  const app = new Program({
    folder,
    dataHome,
    statusFile,
    pidFile,
    errorFile,
    driver,
    session,
    log: () => driverLog,
  });
  running.add(app);
  await app.waitFor(ready, readyTimeoutMs);
  return app;
}

export class Program {
  constructor({ folder, dataHome, statusFile, pidFile, errorFile, driver, session, log }) {
    this.folder = folder;
    this.dataHome = dataHome;
    this.statusFile = statusFile;
    this.pidFile = pidFile;
    this.errorFile = errorFile;
    this.driver = driver;
    /** Every driver started for the program: the first one and those of `reattach`. */
    this.drivers = [driver];
    this.session = session;
    this.log = log;
  }

  /**
   * Drives the running program through a new session. The driver ends its session when the
   * page's process ends; a driver of its own then reaches the program through the inspector
   * server that the first one had it open.
   */
  async reattach() {
    const pid = Number(readFileSync(this.pidFile, 'utf8'));
    const environment = (await readFile(`/proc/${pid}/environ`, 'utf8')).split('\0');
    const server = environment.find((entry) => entry.startsWith('WEBKIT_INSPECTOR_SERVER='));
    if (!server) throw new Error('the program runs without an inspector server');
    const target = server.slice(server.indexOf('=') + 1);
    const { driver, base } = await startDriver([`--target=${target}`], process.env);
    driver.stderr.resume();
    this.drivers.push(driver);
    this.session = await Session.create(base, {});
    await this.session.setTimeouts({ script: 30000 });
  }

  /** Runs a function body in the page and answers its return value (awaited if a promise). */
  runInPage(body, args = []) {
    return this.session
      .executeAsync(
        `const done = arguments[arguments.length - 1];
       Promise.resolve().then(() => (async function () { ${body} }).apply(null, Array.from(arguments).slice(0, -1)))
         .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error?.message ?? error) }))`,
        args,
      )
      .then((result) => {
        if (!result.ok) throw new Error(result.error);
        return result.value;
      });
  }

  /**
   * Calls a host operation from the page: answers { ok, value } or { ok: false, error } with
   * the rejection's text. Raw-byte answers come back as a plain array of numbers.
   */
  invoke(operation, args = {}, options = {}) {
    return this.runInPage(
      `const [operation, args, options, bytes] = arguments;
       const body = bytes ? new Uint8Array(bytes) : args;
       return window.hostBridge.invokeHost(operation, body, options).then(
         (value) => ({ ok: true, value: value instanceof Uint8Array ? { bytes: Array.from(value) } : value }),
         (error) => ({ ok: false, error }));`,
      [
        operation,
        args instanceof Uint8Array ? {} : args,
        options,
        args instanceof Uint8Array ? Array.from(args) : null,
      ],
    );
  }

  /** What the program has written to its error stream so far. */
  errorOutput() {
    return readFile(this.errorFile, 'utf8').catch(() => '');
  }

  /** Waits until a page expression is true. */
  async waitFor(expression, timeoutMs = 15000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      try {
        if (await this.session.execute(`return Boolean(${expression});`)) return;
      } catch (error) {
        if (Date.now() > deadline) throw error;
      }
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${expression}`);
      await delay(50);
    }
  }

  /** Saves a PNG of the page to `file`. */
  async screenshot(file) {
    await writeFile(file, await this.session.screenshot());
  }

  /** The program's process id. */
  async pid() {
    return Number(await readFile(this.pidFile, 'utf8'));
  }

  /** The program's exit status once it has ended by itself, or null while it runs. */
  async exitStatus(timeoutMs = 10000) {
    const deadline = Date.now() + timeoutMs;
    while (Date.now() < deadline) {
      try {
        return Number((await readFile(this.statusFile, 'utf8')).trim());
      } catch {
        await delay(50);
      }
    }
    return null;
  }

  /** Ends the session (and with it the program) and removes the data folder. */
  async stop() {
    try {
      await this.session.delete();
    } catch {
      // the program may have ended already
    }
    for (const driver of this.drivers) {
      driver.kill('SIGTERM');
      await new Promise((done) => (driver.exitCode !== null ? done() : driver.once('exit', done)));
    }
    await this.killProgram();
    running.delete(this);
    await rm(this.folder, { recursive: true, force: true, maxRetries: 5 });
  }

  /** Ends the program if it still runs; the promise settles once it has gone. */
  async killProgram() {
    let pid;
    try {
      pid = Number(readFileSync(this.pidFile, 'utf8'));
      process.kill(pid, 'SIGTERM');
    } catch {
      return; // never started, or already gone
    }
    for (let attempt = 0; attempt < 100; attempt++) {
      try {
        process.kill(pid, 0);
      } catch {
        return;
      }
      await delay(20);
    }
  }
}

/** The process ids of the direct children of `pid`. */
async function childrenOf(pid) {
  const children = [];
  for (const task of await readdir(`/proc/${pid}/task`).catch(() => [])) {
    const text = await readFile(`/proc/${pid}/task/${task}/children`, 'utf8').catch(() => '');
    children.push(...text.split(/\s+/).filter(Boolean).map(Number));
  }
  return children;
}

/** The process ids of the WebKitWebProcess descendants of `pid`: the processes of its pages. */
export async function webProcessesOf(pid) {
  const found = [];
  const pending = await childrenOf(pid);
  while (pending.length > 0) {
    const child = pending.pop();
    const status = await readFile(`/proc/${child}/status`, 'utf8').catch(() => '');
    if (/^Name:\s*WebKitWebProces/m.test(status)) found.push(child);
    pending.push(...(await childrenOf(child)));
  }
  return found;
}

/**
 * The engine's switch to painting on the processor, which the program turns on where every
 * graphics device is a software one, unless it is already set.
 */
export const CPU_PAINTING = 'WEBKIT_SKIA_ENABLE_CPU_RENDERING';

/** The environment a process was started with, as an object of names and values. */
export async function environmentOf(pid) {
  const entries = (await readFile(`/proc/${pid}/environ`, 'utf8')).split('\0').filter(Boolean);
  return Object.fromEntries(
    entries.map((entry) => [
      entry.slice(0, entry.indexOf('=')),
      entry.slice(entry.indexOf('=') + 1),
    ]),
  );
}

/** The resident memory of a process in MiB, from the VmRSS line of its status. */
export async function residentMiB(pid) {
  const status = await readFile(`/proc/${pid}/status`, 'utf8');
  return Number(/^VmRSS:\s*(\d+)/m.exec(status)?.[1] ?? NaN) / 1024;
}

/** Runs a binary to its end with a display and environment of its own; answers its status and error stream. */
export async function runToEnd(binary, env, timeoutMs = 15000) {
  return new Promise((done) => {
    const child = execFile(binary, [], { env, timeout: timeoutMs }, () => {});
    let stderr = '';
    child.stderr.on('data', (chunk) => (stderr += chunk));
    child.on('exit', (code, signal) => done({ code, signal, stderr }));
  });
}

/** Saves a PNG of the whole X display (window frame included) with scrot. */
export async function screenshotDisplay(file) {
  await promisify(execFile)('scrot', ['--overwrite', file]);
}
