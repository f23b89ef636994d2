// Hostile and malformed calls from the page: none may crash the host, a call without the key
// is never answered, and every call that the bridge makes settles once with a text that says
// what was wrong.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startProgram } from './harness.mjs';

const stillAnswers = async (app) =>
  assert.deepEqual(await app.invoke('host:fileService.fileExists', { path: '/' }), {
    ok: true,
    value: true,
  });

test('a deeply nested message without the key costs nothing and is never answered', async () => {
  const app = await startProgram();
  try {
    const outcomes = await app.runInPage(`
      const deep = '['.repeat(1000000) + ']'.repeat(1000000);
      const channel = window.webkit.messageHandlers.dayloomHost;
      const asText = await channel.postMessage(deep);
      const asKeylessCall = await channel.postMessage(['', 1, 2, 'host:fileService.fileExists', '', deep].join('\\n'));
      const endpoint = await fetch('dayloom-host://localhost/call/host%3AfileService.storeTextFile', {
        method: 'POST', headers: { 'Dayloom-Success': '1', 'Dayloom-Failure': '2' }, body: deep,
      }).then(() => 'answered', () => 'unanswered');
      return [asText, asKeylessCall, endpoint];`);
    assert.deepEqual(outcomes, [null, null, 'unanswered']);
    await stillAnswers(app);
  } finally {
    await app.stop();
  }
});

test('pieces of a body and parts of an answer without the key are never answered', async () => {
  const app = await startProgram();
  try {
    const outcomes = await app.runInPage(`
      const endpoint = 'dayloom-host://localhost';
      const send = (path, headers) =>
        fetch(endpoint + path, { method: 'POST', headers, body: new Uint8Array(1024) })
          .then(() => 'answered', () => 'unanswered');
      return [
        await send('/piece/', {}),
        await send('/piece/1', { 'Dayloom-Key': '0'.repeat(32) }),
        await send('/answer/1/0', {}),
        await send('/call/host%3AfileService.storeTextFile',
                   { 'Dayloom-Pieces': '1', 'Dayloom-Success': '1', 'Dayloom-Failure': '2' }),
      ];`);
    assert.deepEqual(outcomes, ['unanswered', 'unanswered', 'unanswered', 'unanswered']);
    await stillAnswers(app);
  } finally {
    await app.stop();
  }
});

test('arguments nested too deeply are refused with a text', async () => {
  const app = await startProgram();
  try {
    const outcome = await app.runInPage(`
      let nested = [];
      for (let i = 0; i < 1000; i++) nested = [nested];
      return window.hostBridge.invokeHost('host:fileService.fileExists', { path: nested })
        .then(() => 'fulfilled', (error) => error);`);
    assert.equal(
      outcome,
      'the arguments of host:fileService.fileExists are nested deeper than 64 levels',
    );
    await stillAnswers(app);
  } finally {
    await app.stop();
  }
});

test('a lone surrogate in the arguments settles the call with a text', async () => {
  const app = await startProgram();
  try {
    const outcome = await app.invoke('host:fileService.loadTextFile', {
      path: '/tmp/\ud800',
    });
    assert.deepEqual(outcome, {
      ok: false,
      error:
        'the arguments of host:fileService.loadTextFile hold a lone surrogate (\\ud800), which is not text',
    });
  } finally {
    await app.stop();
  }
});

test('an operation name holding a control character or a lone surrogate settles the call with a text', async () => {
  const app = await startProgram();
  try {
    const outcomes = await app.runInPage(`
      const call = (name, args) =>
        window.hostBridge.invokeHost(name, args)
          .then(() => 'fulfilled', (error) => String(error));
      return Promise.all([
        call('host:fileService.fileExists\\u0000x', { path: '/' }),
        call('\\u0000', {}),
        call('host:fileService.fileExists\\n', { path: '/' }),
        call('host:fileService.fileExists\\n{}\\n{"path":"/"}', { path: '/' }),
        call('host:fileService.fileExists\\u007f', { path: '/' }),
        call('host:fileService.fileExists\\u0085', { path: '/' }),
        call('host:fileService.fileExists\\ud800', { path: '/' }),
        call('\\udc00host:fileService.fileExists', { path: '/' }),
        call('host:fileService.storeTextFile\\u0000', new Uint8Array([1])),
        call('host:fileService.storeTextFile\\n', new Uint8Array([1])),
        call('host:fileService.storeTextFile\\ud800', new Uint8Array([1])),
      ]);`);
    const notAName = (name) =>
      `the operation name "${name}" holds a character that is not allowed in a name`;
    // A name travels percent-encoded, which a lone surrogate cannot be.
    const notText =
      'the host channel failed: URIError: String contained an illegal UTF-16 sequence.';
    assert.deepEqual(outcomes, [
      notAName('host:fileService.fileExists?x'),
      notAName('?'),
      // A line break in a name stays in the name: it cannot end the name's line of the message.
      notAName('host:fileService.fileExists?'),
      notAName('host:fileService.fileExists?{}?{"path":"/"}'),
      notAName('host:fileService.fileExists?'),
      notAName('host:fileService.fileExists?'),
      notText,
      notText,
      notAName('host:fileService.storeTextFile?'),
      notAName('host:fileService.storeTextFile?'),
      notText,
    ]);
    await stillAnswers(app);
  } finally {
    await app.stop();
  }
});
