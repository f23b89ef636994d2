// Measures what the program costs while nothing happens: the CPU time of all its processes
// (the host and WebKit's web and network processes) over 10 s at rest, beside a bare WebKitGTK
// window that shows a still page. Needs an X display (make bench).
//
//   node host/bench/idle_cpu_bench.mjs [seconds]

import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

// The build folder that `make bench` built, BUILD_DIR of the Makefile.
const build = resolve(import.meta.dirname, '../..', process.env.BUILD_DIR ?? 'build');
const seconds = Number(process.argv[2] ?? process.env.DAYLOOM_IDLE_SECONDS ?? 10);
// Long enough for the first page to load, its fonts to arrive and its opening motions to end.
const settleMs = 4000;
const ticksPerSecond = 100; // USER_HZ on Linux

/** utime + stime in clock ticks of every process in the tree under `root`, root included. */
async function treeTicks(root) {
  const parents = new Map();
  const ticks = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = await readFile(`/proc/${entry}/stat`, 'utf8');
    } catch {
      continue; // ended meanwhile
    }
    // The command name may hold spaces and parentheses; the fields follow its last ")".
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parents.set(Number(entry), Number(fields[1]));
    ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
  }
  const inTree = (pid) => {
    for (let at = pid; at > 1; at = parents.get(at) ?? 0) if (at === root) return true;
    return false;
  };
  let total = 0;
  const members = new Map();
  for (const [pid, used] of ticks) {
    if (inTree(pid)) {
      total += used;
      members.set(pid, used);
    }
  }
  return { total, members };
}

/** Per cent of one core that the tree under `pid` used over the measured span. */
async function idleCpu(binary, args, env) {
  const child = spawn(binary, args, {
    env: { ...process.env, ...env },
    stdio: 'ignore',
  });
  try {
    await delay(settleMs);
    if (child.exitCode !== null) throw new Error(`${binary} ended with ${child.exitCode}`);
    const before = await treeTicks(child.pid);
    const started = process.hrtime.bigint();
    await delay(seconds * 1000);
    const after = await treeTicks(child.pid);
    const elapsed = Number(process.hrtime.bigint() - started) / 1e9;
    // A process that started during the span counts from nothing.
    let used = 0;
    for (const [pid, ticks] of after.members) used += ticks - (before.members.get(pid) ?? 0);
    return {
      percent: (100 * used) / ticksPerSecond / elapsed,
      processes: after.members.size,
    };
  } finally {
    child.kill('SIGTERM');
    await new Promise((done) => (child.exitCode !== null ? done() : child.once('exit', done)));
  }
}

// The program as it runs for a returning user: the tutorial has been seen, so the page rests.
const dataHome = await mkdtemp(join(tmpdir(), 'dayloom-idle-'));
try {
  await mkdir(join(dataHome, 'com.keswold.dayloom'));
  await writeFile(
    join(dataHome, 'com.keswold.dayloom', 'config.json'),
    JSON.stringify({
      windowState: null,
      recentProjects: [],
      hasOpenedBefore: true,
    }),
  );
  const program = await idleCpu(join(build, 'dayloom'), [], {
    XDG_DATA_HOME: dataHome,
  });
  const bare = await idleCpu(join(build, 'bench', 'dayloom_bare_window'), ['--idle'], {});
  const row = (name, result) =>
    `${name.padEnd(34)}${result.percent.toFixed(1).padStart(8)} %   (${result.processes} processes)`;
  console.log(`idle CPU at rest over ${seconds} s, per cent of one core`);
  console.log(row('dayloom', program));
  console.log(row('bare WebKitGTK window', bare));
  console.log(
    `${'difference'.padEnd(34)}${(program.percent - bare.percent).toFixed(1).padStart(8)} pp`,
  );
  console.log('target: a difference of at most 5 pp');
} finally {
  await rm(dataHome, { recursive: true, force: true });
}
