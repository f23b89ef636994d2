// The page's content security policy in the real program: a request from the page to anything
// but the program itself never leaves, while everything the program loads still arrives; nor do
// the connections the engine opens on its own, ahead of a link or for a preconnect hint.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { createConnection, createServer as createTcpServer } from 'node:net';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { startProgram } from './harness.mjs';
import { clickOn, until } from './planner.mjs';

// A local service that counts the requests that reach it.
async function listener() {
  const arrived = [];
  const server = createServer((request, response) => {
    arrived.push(request.url);
    response.writeHead(200, {
      'Access-Control-Allow-Origin': '*',
      'Content-Type': 'image/gif',
    });
    response.end(Buffer.from('R0lGODlhAQABAAAAACw=', 'base64'));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    arrived,
    base: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

test('fetch, pictures and style sheets from a local service are refused before they leave', async () => {
  const service = await listener();
  const app = await startProgram();
  try {
    const outcomes = await app.runInPage(
      `const [base] = arguments;
      const violations = [];
      document.addEventListener('securitypolicyviolation', (event) =>
        violations.push(event.violatedDirective));
      const loaded = (element) =>
        new Promise((resolve) => {
          element.addEventListener('load', () => resolve('loaded'));
          element.addEventListener('error', () => resolve('refused'));
        });
      const fetched = await fetch(base + '/fetch').then(() => 'loaded', () => 'refused');
      const picture = new Image();
      picture.src = base + '/picture.gif';
      const pictured = await loaded(picture);
      const sheet = Object.assign(document.createElement('link'), { rel: 'stylesheet', href: base + '/sheet.css' });
      document.head.append(sheet);
      const styled = await loaded(sheet);
      sheet.remove();
      // A violation is reported in a task of its own, which may come after the element's error.
      const reported = () => new Set(violations).size >= 3;
      for (const deadline = Date.now() + 5000; !reported() && Date.now() < deadline; ) {
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      return { fetched, pictured, styled, violations: [...new Set(violations)].sort() };`,
      [service.base],
    );
    assert.deepEqual(outcomes, {
      fetched: 'refused',
      pictured: 'refused',
      styled: 'refused',
      violations: ['connect-src', 'img-src', 'style-src-elem'],
    });
    // Each refusal was reported before its request could be sent.
    assert.deepEqual(service.arrived, []);
    // The service does count what reaches it.
    await fetch(`${service.base}/from-the-test`);
    assert.deepEqual(service.arrived, ['/from-the-test']);
  } finally {
    await app.stop();
    await service.close();
  }
});

test('under the policy the page still gets its fonts, inline styles, its texture and host calls', async () => {
  const app = await startProgram();
  try {
    await until(
      () =>
        app.runInPage(
          `return document.fonts.status === 'loaded' && !!document.querySelector('.titlebar-title')`,
        ),
      'the page and its fonts',
    );
    const state = await app.runInPage(`
      await document.fonts.ready;
      const families = [...document.fonts].filter((face) => face.status === 'loaded').map((face) => face.family.replaceAll('"', ''));
      const shell = document.querySelector('body > div');
      return {
        policy: document.querySelector('meta[http-equiv="content-security-policy"]') !== null,
        fonts: [...new Set(families)].sort(),
        shellDisplay: getComputedStyle(shell).display,
        dataPicture: await new Promise((resolve) => {
          const picture = new Image();
          picture.onload = () => resolve('loaded');
          picture.onerror = () => resolve('refused');
          picture.src = getComputedStyle(document.querySelector('.noise')).backgroundImage.slice(5, -2);
        }),
        sheets: document.styleSheets.length > 0,
      };`);
    assert.equal(state.policy, true);
    assert.deepEqual(state.fonts, ['Roboto Mono', 'Tomorrow']);
    assert.equal(state.shellDisplay, 'contents');
    assert.equal(state.sheets, true);
    assert.equal(state.dataPicture, 'loaded');
    assert.deepEqual(await app.invoke('host:fileService.fileExists', { path: '/' }), {
      ok: true,
      value: true,
    });
  } finally {
    await app.stop();
  }
});

// A local TCP service that counts the connections that reach it, whatever they carry.
async function tcpListener() {
  const server = createTcpServer((socket) => {
    listening.connections++;
    socket.on('error', () => {});
    socket.destroy();
  });
  const listening = {
    connections: 0,
    port: 0,
    close: () => new Promise((done) => server.close(done)),
  };
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  listening.port = server.address().port;
  return listening;
}

// The desktop's browser for http links, in a data and a settings folder of the test's own: it
// notes the links it was asked to open and connects nowhere.
async function recordingBrowser() {
  const folder = await mkdtemp(join(tmpdir(), 'dayloom-browser-'));
  const opened = join(folder, 'opened');
  const script = join(folder, 'browser.sh');
  await writeFile(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> "${opened}"\n`, { mode: 0o755 });
  await mkdir(join(folder, 'data', 'applications'), { recursive: true });
  await writeFile(
    join(folder, 'data', 'applications', 'recording-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Recording browser\nExec=${script} %u\nMimeType=x-scheme-handler/http;\n`,
  );
  await mkdir(join(folder, 'config'));
  await writeFile(
    join(folder, 'config', 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=recording-browser.desktop\n',
  );
  return {
    env: { XDG_DATA_HOME: join(folder, 'data'), XDG_CONFIG_HOME: join(folder, 'config') },
    opened: () =>
      readFile(opened, 'utf8').then(
        (text) => text.split('\n').filter(Boolean),
        () => [],
      ),
    remove: () => rm(folder, { recursive: true, force: true }),
  };
}

/** Puts a link on top of the page, where the pointer can reach it. */
function placeLink(app, id, href, target = '') {
  return app.runInPage(
    `const [id, href, target] = arguments;
     const link = Object.assign(document.createElement('a'), { id, href, textContent: id });
     if (target) link.target = target;
     link.style.cssText = 'position:fixed;left:40%;top:40%;z-index:99999;padding:40px;background:#fff';
     document.body.append(link);`,
    [id, href, target],
  );
}

test('preconnect hints and link presses open no connection; a web link still opens in the browser', async () => {
  const plain = await tcpListener();
  const secure = await tcpListener();
  const clicked = await tcpListener();
  const browser = await recordingBrowser();
  const app = await startProgram({ env: browser.env });
  try {
    await app.runInPage(
      `for (const href of arguments) {
         document.head.append(Object.assign(document.createElement('link'), { rel: 'preconnect', href }));
       }`,
      [`http://127.0.0.1:${plain.port}`, `https://127.0.0.1:${secure.port}`],
    );
    await placeLink(app, 'plain-link', `http://127.0.0.1:${clicked.port}/page`);
    await clickOn(app, '#plain-link');
    await app.runInPage('document.getElementById("plain-link").remove()');

    // The opener still hands a web link to the desktop: a press that goes through the link
    // opener reaches the browser, not the local service.
    const webLink = `http://127.0.0.1:${clicked.port}/browser`;
    await placeLink(app, 'web-link', webLink, '_blank');
    await clickOn(app, '#web-link');
    await until(async () => (await browser.opened()).includes(webLink), 'the browser to be asked');
    assert.equal(await app.session.url(), 'dayloom://localhost/');

    // Anything the engine meant to open has had time to arrive; each service would have seen
    // it, as each sees a connection of the test's own.
    const deadline = Date.now() + 3000;
    while (Date.now() < deadline) {
      assert.deepEqual([plain.connections, secure.connections, clicked.connections], [0, 0, 0]);
      await delay(100);
    }
    for (const service of [plain, secure, clicked]) {
      await new Promise((done) =>
        createConnection(service.port, '127.0.0.1').on('close', done).on('error', done),
      );
      await until(async () => service.connections === 1, "the test's own connection");
    }
  } finally {
    await app.stop();
    await browser.remove();
    await Promise.all([plain.close(), secure.close(), clicked.close()]);
  }
});
