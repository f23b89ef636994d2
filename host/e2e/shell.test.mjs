import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startProgram } from './harness.mjs';

const routerStarted =
  'Object.keys(window).some((key) => key.startsWith("__sveltekit_")) && document.body.children.length > 0';

test('the start page and the settings page load from the embedded table and run their scripts', async () => {
  const app = await startProgram();
  try {
    assert.equal(await app.session.url(), 'dayloom://localhost/');
    await app.waitFor(routerStarted);
    assert.equal(await app.runInPage('return window.hostBridge.currentWindowLabel'), 'main');
    const served = await app.runInPage(
      `const response = await fetch('/_app/version.json');
       return { type: response.headers.get('content-type'), body: await response.json() };`,
    );
    assert.equal(served.type, 'application/json');
    assert.equal(typeof served.body.version, 'string');

    await app.session.navigate('dayloom://localhost/settings');
    await app.waitFor(routerStarted);
    assert.equal(await app.session.url(), 'dayloom://localhost/settings');
    assert.equal(await app.runInPage('return window.hostBridge.currentWindowLabel'), 'main');
    assert.deepEqual(await app.invoke('host:fileService.fileExists', { path: '/' }), {
      ok: true,
      value: true,
    });
  } finally {
    await app.stop();
  }
});

test('the window stays on its own pages', async () => {
  const app = await startProgram();
  try {
    await app.runInPage('location.href = "https://example.com/"; return true;');
    await new Promise((done) => setTimeout(done, 500));
    assert.equal(await app.session.url(), 'dayloom://localhost/');
  } finally {
    await app.stop();
  }
});

test('a call without the channel key is never answered', async () => {
  const app = await startProgram();
  try {
    const outcome = await app.runInPage(`
      const reply = window.webkit.messageHandlers.dayloomHost.postMessage(JSON.stringify({
        key: '00000000000000000000000000000000', operation: 'host:fileService.fileExists',
        args: { path: '/' }, success: 1, failure: 2 }));
      return reply.then((value) => (value === undefined ? 'unanswered' : 'answered'));`);
    assert.equal(outcome, 'unanswered');
    assert.equal((await app.invoke('host:fileService.fileExists', { path: '/' })).value, true);
  } finally {
    await app.stop();
  }
});
