// The picture on the page: its size and how the game's 640 x 480 screen is
// drawn at that size.
//
// The picture fills the largest 4:3 area that the window leaves beside the
// page's own controls (the bar at the top, the notice, the touch strip), in
// device pixels: whatever the zoom, the screen's pixel ratio or the
// orientation.  At a whole multiple of 640 x 480 every screen pixel is a
// square of device pixels; between whole multiples the screen is enlarged
// to the next whole multiple and brought down linearly, so that only the
// edges of screen pixels blend (as the window does).  The game draws into a
// 640 x 480 canvas of its own (source); the canvas on the page (#screen)
// holds the picture in device pixels.  Loaded before page.js.
'use strict';

var TervalorLayout = (function () {
  var W = 640, H = 480;
  var view = document.getElementById('screen');
  var frame = document.getElementById('frame');
  var strip = document.getElementById('touchbar');
  var vctx = view.getContext('2d', { alpha: false });
  var source = document.createElement('canvas');
  source.width = W;
  source.height = H;
  var sctx = source.getContext('2d', { alpha: false });
  var mid = null, mctx = null;       // the screen at the next whole multiple (sharp scaling)
  var kx = 1, ky = 1;                // that multiple across and down
  var whole = 0;                     // the whole multiple the picture is at, 0 between them
  var listeners = [];

  // What the last layout gave (the tests read it): the picture's size in
  // CSS pixels and in device pixels, where the touch strip stands.
  var current = { dpr: 1, cssWidth: W, cssHeight: H, width: W, height: H, strip: 'none' };

  // The largest 4:3 area inside w x h device pixels.
  function fit(w, h) {
    w = Math.max(0, Math.floor(w));
    h = Math.max(0, Math.floor(h));
    if (w * 3 <= h * 4) return { w: w, h: Math.floor(w * 3 / 4) };
    return { w: Math.floor(h * 4 / 3), h: h };
  }

  // The strip's thickness when it stands below the picture or beside it
  // (CSS pixels), measured as the style sheet lays it out.
  function stripSize(place) {
    frame.classList.remove('strip-below', 'strip-side');
    frame.classList.add('strip-' + place);
    var r = strip.getBoundingClientRect();
    return place === 'below' ? r.height : r.width;
  }

  function layout() {
    var dpr = window.devicePixelRatio || 1;
    var full = document.fullscreenElement === frame;
    var top = full ? 0 : frame.getBoundingClientRect().top + window.scrollY;
    var boxW = full ? window.innerWidth : frame.parentElement.clientWidth;
    var boxH = window.innerHeight - top;
    var pic, place = 'none';
    if (!strip.hidden) {
      var below = stripSize('below'), side = stripSize('side');
      var a = fit(boxW * dpr, (boxH - below) * dpr);
      var b = fit((boxW - side) * dpr, boxH * dpr);
      if (a.w >= b.w) { pic = a; place = 'below'; } else { pic = b; place = 'side'; }
    } else {
      pic = fit(boxW * dpr, boxH * dpr);
    }
    frame.classList.remove('strip-below', 'strip-side');
    if (place !== 'none') frame.classList.add('strip-' + place);
    pic.w = Math.max(1, pic.w);
    pic.h = Math.max(1, pic.h);
    view.style.width = (pic.w / dpr) + 'px';
    view.style.height = (pic.h / dpr) + 'px';
    current = { dpr: dpr, cssWidth: pic.w / dpr, cssHeight: pic.h / dpr, width: pic.w, height: pic.h, strip: place };
    resize(pic.w, pic.h);
  }

  // The picture's canvas takes w x h device pixels; everything is drawn again.
  function resize(w, h) {
    if (view.width !== w || view.height !== h) {
      view.width = w;
      view.height = h;
    }
    whole = w % W === 0 && h === w / W * H ? w / W : 0;
    if (whole) {
      mid = mctx = null;
    } else {
      var nx = Math.ceil(w / W), ny = Math.ceil(h / H);
      if (!mid || nx !== kx || ny !== ky) {
        kx = nx;
        ky = ny;
        mid = document.createElement('canvas');
        mid.width = W * kx;
        mid.height = H * ky;
        mctx = mid.getContext('2d', { alpha: false });
      }
    }
    paint(0, 0, W, H);
    listeners.forEach(function (f) { f(current); });
  }

  // The screen area (x, y, w, h) changed in the source: drawn again on the page.
  function paint(x, y, w, h) {
    if (whole) {
      vctx.imageSmoothingEnabled = false;
      vctx.drawImage(source, x, y, w, h, x * whole, y * whole, w * whole, h * whole);
      return;
    }
    mctx.imageSmoothingEnabled = false;
    mctx.drawImage(source, x, y, w, h, x * kx, y * ky, w * kx, h * ky);
    // The linear filter blends across the edges of screen pixels: one more
    // device pixel on each side, drawn from two more screen pixels on each
    // side, so that it sees the same neighbours as a whole redraw.
    var cw = view.width, ch = view.height;
    var dx0 = Math.max(0, Math.floor(x * cw / W) - 1), dx1 = Math.min(cw, Math.ceil((x + w) * cw / W) + 1);
    var dy0 = Math.max(0, Math.floor(y * ch / H) - 1), dy1 = Math.min(ch, Math.ceil((y + h) * ch / H) + 1);
    var sx0 = Math.max(0, x - 2), sx1 = Math.min(W, x + w + 2);
    var sy0 = Math.max(0, y - 2), sy1 = Math.min(H, y + h + 2);
    vctx.save();
    vctx.beginPath();
    vctx.rect(dx0, dy0, dx1 - dx0, dy1 - dy0);
    vctx.clip();
    vctx.imageSmoothingEnabled = true;
    vctx.imageSmoothingQuality = 'low';
    vctx.drawImage(mid, sx0 * kx, sy0 * ky, (sx1 - sx0) * kx, (sy1 - sy0) * ky,
      sx0 * cw / W, sy0 * ch / H, (sx1 - sx0) * cw / W, (sy1 - sy0) * ch / H);
    vctx.restore();
  }

  // The screen pixel under a point of the viewport (CSS pixels, fractions
  // kept), measured on the device pixels the picture covers.
  function screenPoint(clientX, clientY) {
    var r = view.getBoundingClientRect();
    var dpr = window.devicePixelRatio || 1;
    var x = Math.floor((clientX * dpr - Math.round(r.left * dpr)) * W / view.width);
    var y = Math.floor((clientY * dpr - Math.round(r.top * dpr)) * H / view.height);
    return { x: Math.min(W - 1, Math.max(0, x)), y: Math.min(H - 1, Math.max(0, y)) };
  }

  // Laid out again whenever the room can have changed: the window's size,
  // the zoom and the pixel ratio, the orientation, full screen, the page's
  // own controls growing or shrinking.
  var pending = 0;
  function later() {
    if (!pending) pending = requestAnimationFrame(function () { pending = 0; layout(); });
  }
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', later);
  document.addEventListener('fullscreenchange', layout);
  function watchRatio() {
    var q = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    q.addEventListener('change', function once() {
      q.removeEventListener('change', once);
      watchRatio();
      layout();
    });
  }
  watchRatio();
  if (window.ResizeObserver) {
    var controls = new ResizeObserver(later);
    ['header', '#notice', '#touchbar'].forEach(function (s) {
      var el = document.querySelector(s);
      if (el) controls.observe(el);
    });
    // Where the browser puts the picture on whole device pixels of another
    // size than asked (rounding), the canvas takes the size it is shown at.
    var shown = new ResizeObserver(function (entries) {
      var e = entries[entries.length - 1];
      var box = e.devicePixelContentBoxSize && e.devicePixelContentBoxSize[0];
      if (!box || !box.inlineSize || !box.blockSize) return;
      if (box.inlineSize !== view.width || box.blockSize !== view.height) {
        current.width = box.inlineSize;
        current.height = box.blockSize;
        resize(box.inlineSize, box.blockSize);
      }
    });
    try { shown.observe(view, { box: 'device-pixel-content-box' }); } catch (e) { /* an older browser */ }
  }

  return {
    source: source,
    context: sctx,
    layout: layout,
    paint: paint,
    screenPoint: screenPoint,
    current: function () { return current; },
    onChange: function (f) { listeners.push(f); },
  };
})();
