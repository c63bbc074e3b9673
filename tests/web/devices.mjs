// The devices the page is tried on (the browser's emulation of each), and
// the checks of the picture's place and size that the device and touch
// tests share.
import assert from 'node:assert/strict';

export const devices = {
  'phone portrait': { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
  'phone landscape': { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
  tablet: { viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true },
  laptop: { viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1 },
  '1920 x 1080 windowed': { viewport: { width: 1920, height: 990 }, deviceScaleFactor: 1 },
  // A 3840 x 2160 screen at 2 device pixels to the CSS pixel.
  '3840 x 2160 at 2x': { viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 2 },
};

// Where things are on the page: the picture, the strip and its buttons, the
// room the page's own bar leaves below it.
export function geometry(page) {
  return page.evaluate(() => {
    const box = (el) => { const b = el.getBoundingClientRect(); return { left: b.left, top: b.top, right: b.right, bottom: b.bottom }; };
    const strip = document.getElementById('touchbar');
    return {
      picture: Module.tervalor.picture(),
      canvas: box(document.getElementById('screen')),
      backing: [document.getElementById('screen').width, document.getElementById('screen').height],
      strip: strip.hidden ? null : box(strip),
      buttons: strip.hidden ? [] : [...strip.querySelectorAll('button')].map(box),
      frameTop: document.getElementById('frame').getBoundingClientRect().top,
      viewport: { width: innerWidth, height: innerHeight },
      dpr: devicePixelRatio,
    };
  });
}

// The largest 4:3 area of whole CSS pixels inside w x h CSS pixels, measured
// in device pixels.
function largest(w, h, dpr) {
  w = Math.floor(w * dpr);
  h = Math.floor(h * dpr);
  const pic = w * 3 <= h * 4 ? { w, h: Math.floor(w * 3 / 4) } : { w: Math.floor(h * 4 / 3), h };
  return { cssWidth: Math.floor(pic.w / dpr + 1e-9), cssHeight: Math.floor(pic.h / dpr + 1e-9) };
}

function inside(what, b, v) {
  assert.ok(b.left >= 0 && b.top >= 0 && b.right <= v.width + 0.01 && b.bottom <= v.height + 0.01,
    `${what} (${b.left}, ${b.top})-(${b.right}, ${b.bottom}) is outside the ${v.width} x ${v.height} viewport`);
}

// The picture is the largest the room allows, on screen, with the strip
// beside it (never over it).
export function checkLayout(name, g) {
  const v = g.viewport;
  const room = { w: v.width, h: v.height - Math.ceil(g.frameTop) };
  const p = g.picture;
  let want;
  if (g.strip) {
    const below = Math.ceil(g.strip.bottom - g.strip.top), side = Math.ceil(g.strip.right - g.strip.left);
    want = p.strip === 'below' ? largest(room.w, room.h - below, g.dpr) : largest(room.w - side, room.h, g.dpr);
    const other = p.strip === 'below' ? largest(room.w - side, room.h, g.dpr) : largest(room.w, room.h - below, g.dpr);
    assert.ok(other.cssWidth <= p.cssWidth, `${name}: the strip ${p.strip} leaves a smaller picture than the other place`);
  } else {
    want = largest(room.w, room.h, g.dpr);
  }
  assert.equal(p.cssWidth, want.cssWidth, `${name}: picture width`);
  assert.equal(p.cssHeight, want.cssHeight, `${name}: picture height`);
  assert.equal(p.width, Math.round(p.cssWidth * g.dpr), `${name}: device pixels across`);
  assert.equal(p.height, Math.round(p.cssHeight * g.dpr), `${name}: device pixels down`);
  assert.deepEqual(g.backing, [p.width, p.height], `${name}: the canvas holds the picture's device pixels`);
  assert.ok(Math.abs(g.canvas.right - g.canvas.left - p.cssWidth) < 0.01 && Math.abs(g.canvas.bottom - g.canvas.top - p.cssHeight) < 0.01,
    `${name}: the canvas is shown at the picture's size`);
  inside(`${name}: the picture`, g.canvas, v);
  if (g.strip) {
    inside(`${name}: the touch strip`, g.strip, v);
    g.buttons.forEach((b, i) => inside(`${name}: touch button ${i + 1}`, b, v));
    const c = g.canvas, s = g.strip;
    const apart = s.left >= c.right - 0.01 || s.top >= c.bottom - 0.01;
    assert.ok(apart, `${name}: the strip covers part of the picture`);
  }
}

