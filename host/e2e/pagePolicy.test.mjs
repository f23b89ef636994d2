// The page's content security policy in the real program: a request from the page to anything
// but the program itself never leaves, while everything the program loads still arrives.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { startProgram } from './harness.mjs';
import { until } from './planner.mjs';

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
