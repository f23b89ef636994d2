#pragma once

#include <string>

namespace dayloom::bench {

// A page script that saves and opens a festival-sized document (20,000 blocks, about 5.7 MB)
// through the host, each beside JSON.stringify or JSON.parse of the same document in the same
// page, and then times `fileExists` round trips while a 50 MB write runs. It resolves with a
// record of medians in milliseconds. The save is the UTF-8 encoding and `storeTextFile`, the
// open `loadTextFile` and the UTF-8 decoding: what the host adds to the JSON work of the page.
// Both do what the pages' file module does; a save encodes into the buffer that the save
// before it used.
inline std::string documentScript() {
    return R"JS(
const bridge = window.hostBridge;
const call = (name, args, options) => bridge.invokeHost(`host:${name}`, args, options);
const folder = await call('pathService.resolveAppDataDirectory', { directory: 1 });
await call('fileService.makeDirectory', { path: folder, options: { recursive: true } });
const file = `${folder}/festival.json`;
const headers = { path: encodeURIComponent(file) };

const days = ['Day 1', 'Day 2', 'Day 3'];
const tracks = Array.from({ length: 40 }, (_, order) => ({
  id: crypto.randomUUID(), name: `Stage ${order + 1}`, order,
}));
const blocks = Array.from({ length: 20000 }, (_, i) => ({
  id: crypto.randomUUID(),
  trackId: tracks[i % tracks.length].id,
  title: `Session ${i + 1}: a talk`,
  startMinutes: 480 + (i % 40) * 15,
  endMinutes: 540 + (i % 40) * 15,
  status: ['planned', 'warning', 'confirmed'][i % 3],
  meta: `Speaker ${i % 1000}, room notes`,
  day: days[i % days.length],
}));
const documentValue = {
  version: 1,
  config: { startHour: 8, endHour: 24, timeResolution: 15, pixelsPerHour: 80 },
  tracks, blocks, days, currentDay: 'Day 1',
};

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const timed = async (run) => {
  const started = performance.now();
  await run();
  return performance.now() - started;
};
const figures = { stringify: [], save: [], parse: [], open: [] };
const encoder = new TextEncoder();
let kept = new Uint8Array(0);
const save = (text) => {
  if (kept.length < text.length) kept = new Uint8Array(text.length + (text.length >> 2) + 64);
  const { written } = encoder.encodeInto(text, kept);
  return call('fileService.storeTextFile', kept.subarray(0, written), { headers });
};
let text = '';
for (let round = 0; round < 5; round++) {
  figures.stringify.push(await timed(() => { text = JSON.stringify(documentValue, null, 2); }));
  figures.save.push(await timed(() => save(text)));
  figures.parse.push(await timed(() => JSON.parse(text)));
  figures.open.push(await timed(async () => {
    const bytes = await call('fileService.loadTextFile', { path: file });
    new TextDecoder().decode(bytes);
  }));
}

// Round trips of a small call while a large write is on its way and running.
const large = new Uint8Array(50 * 1024 * 1024).fill(0x61);
let writing = true;
const write = call('fileService.storeTextFile', large, {
  headers: { path: encodeURIComponent(`${folder}/large.json`) },
}).finally(() => { writing = false; });
const latencies = [];
while (writing) latencies.push(await timed(() => call('fileService.fileExists', { path: '/' })));
await write;

const result = { bytes: new TextEncoder().encode(text).length, calls: latencies.length,
  latencyMax: Math.max(...latencies), latencyMedian: median(latencies) };
for (const [name, values] of Object.entries(figures)) result[name] = median(values);
return JSON.stringify(result);
)JS";
}

}  // namespace dayloom::bench
