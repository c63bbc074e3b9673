// The speaker in the page: an AnalyserNode on the page's sound output sees
// the square wave of a cue at its pitch and for its length, then silence.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { openGame, settled, start } from './support.mjs';

let env;
before(async () => { env = await start(); });
after(async () => { await env.close(); });

// Samples the page's sound output every few milliseconds until stop() is
// called in the page: frames of { t (ms), rms, peak, hz (by zero
// crossings), square (share of the wave's samples near the peak) }.
async function listen(page) {
  await page.evaluate(() => {
    const { context, output } = Module.tervalor.audio;
    const analyser = context.createAnalyser();
    analyser.fftSize = 2048;
    output.connect(analyser);
    const data = new Float32Array(analyser.fftSize);
    const frames = [];
    const t0 = performance.now();
    const timer = setInterval(() => {
      analyser.getFloatTimeDomainData(data);
      let sum = 0, peak = 0, crossings = 0, firstCross = -1, lastCross = -1;
      for (let i = 0; i < data.length; ++i) {
        sum += data[i] * data[i];
        peak = Math.max(peak, Math.abs(data[i]));
        if (i && (data[i - 1] < 0) !== (data[i] < 0)) {
          ++crossings;
          if (firstCross < 0) firstCross = i;
          lastCross = i;
        }
      }
      // Between the first and the last crossing: the wave alone, even in a
      // frame that also holds silence.
      let near = 0;
      for (let i = firstCross; i < lastCross; ++i) if (Math.abs(data[i]) > 0.7 * peak) ++near;
      frames.push({
        t: performance.now() - t0,
        rms: Math.sqrt(sum / data.length),
        peak,
        hz: crossings > 2 ? (crossings - 1) / 2 / ((lastCross - firstCross) / context.sampleRate) : 0,
        square: lastCross > firstCross ? near / (lastCross - firstCross) : 0,
      });
    }, 5);
    window.stopListening = () => { clearInterval(timer); output.disconnect(analyser); return frames; };
  });
}

test('a buzz (500 Hz for 200 ms) is a square wave at 500 Hz, then silence', async () => {
  const { page, context } = await openGame(env);
  // The first key lets the sound out; the size editor at its smallest
  // value refuses to go lower with a buzz.
  await page.keyboard.press('t');
  await page.keyboard.press('Home');
  await settled(page);
  await page.waitForFunction(() => Module.tervalor.audio && Module.tervalor.audio.context.state === 'running');
  await listen(page);
  await page.waitForTimeout(300);
  await page.keyboard.press('ArrowLeft');
  await settled(page);
  await page.waitForTimeout(800);
  const frames = await page.evaluate(() => window.stopListening());

  const loud = frames.filter((f) => f.rms > 0.05);
  assert.ok(loud.length >= 5, `the cue was heard (${loud.length} frames)`);
  // Whole frames of the tone (2048 samples, about 43 ms, inside the 200 ms).
  const inside = loud.filter((f) => f.square > 0.8);
  assert.ok(inside.length >= 3, `frames of a square wave: ${JSON.stringify(loud.map((f) => f.square.toFixed(2)))}`);
  for (const f of inside) {
    assert.ok(Math.abs(f.hz - 500) < 25, `${f.hz.toFixed(1)} Hz`);
    assert.ok(f.peak > 0.15 && f.peak < 0.4, `level ${f.peak.toFixed(3)}`);
  }
  const first = loud[0].t, last = loud[loud.length - 1].t;
  // A frame hears the last 43 ms: the tone spans its 200 ms plus one frame.
  assert.ok(last - first > 150 && last - first < 320, `heard for ${(last - first).toFixed(0)} ms`);
  const after = frames.filter((f) => f.t > last + 60);
  assert.ok(after.length > 20, 'time after the cue');
  for (const f of after) assert.ok(f.rms < 1e-4, `silence after the cue (${f.rms})`);
  assert.equal(await page.evaluate(() => Module.tervalor.toneHz()), 0);
  await context.close();
});
