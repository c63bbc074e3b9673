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
  // Desynchronized: the picture's changes go to the screen on their own,
  // without a rendering of the whole page each time (the clock's second
  // would otherwise cost a frame of the page's every second).
  var vctx = view.getContext('2d', { alpha: false, desynchronized: true });
  var source = document.createElement('canvas');
  source.width = W;
  source.height = H;
  var sctx = source.getContext('2d', { alpha: false });
  var mid = null, mctx = null;       // the screen at the next whole multiple (sharp scaling)
  var kx = 1, ky = 1;                // that multiple across and down
  var whole = 0;                     // the whole multiple the picture is at, 0 between them
  var drawn = false;                 // the game has drawn on the source (until then both canvases are black)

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
  // (CSS pixels), as the style sheet lays it out.
  function stripSize(place) {
    frame.classList.remove('strip-below', 'strip-side');
    frame.classList.add('strip-' + place);
    var r = strip.getBoundingClientRect();
    return Math.ceil(place === 'below' ? r.height : r.width);
  }

  // The picture is placed and sized in whole CSS pixels, each a whole
  // number of device pixels where the ratio allows it: the browser then
  // shows every pixel of the canvas as one pixel of the screen.
  function layout() {
    var dpr = window.devicePixelRatio || 1;
    var full = document.fullscreenElement === frame;
    view.style.margin = '0';
    var f = frame.getBoundingClientRect();
    var top = full ? 0 : f.top + window.scrollY;  // below the page's bar, however far the page is scrolled
    var lead = Math.ceil(top) - top;              // down to a whole CSS pixel
    var roomW = Math.floor(f.width), roomH = Math.floor(window.innerHeight - Math.ceil(top));
    var pic, place = 'none', across = 0, down = 0;
    if (!strip.hidden) {
      var below = stripSize('below'), side = stripSize('side');
      var a = fit(roomW * dpr, (roomH - below) * dpr);
      var b = fit((roomW - side) * dpr, roomH * dpr);
      if (a.w >= b.w) { pic = a; place = 'below'; down = below; } else { pic = b; place = 'side'; across = side; }
    } else {
      pic = fit(roomW * dpr, roomH * dpr);
    }
    frame.classList.remove('strip-below', 'strip-side');
    if (place !== 'none') frame.classList.add('strip-' + place);
    var cssW = Math.max(1, Math.floor(pic.w / dpr + 1e-9)), cssH = Math.max(1, Math.floor(pic.h / dpr + 1e-9));
    // Centred across (and down, in full screen).
    view.style.marginLeft = Math.max(0, Math.floor((roomW - cssW - across) / 2)) + 'px';
    view.style.marginTop = (lead + (full ? Math.max(0, Math.floor((roomH - cssH - down) / 2)) : 0)) + 'px';
    view.style.width = cssW + 'px';
    view.style.height = cssH + 'px';
    var w = Math.round(cssW * dpr), h = Math.round(cssH * dpr);
    current = { dpr: dpr, cssWidth: cssW, cssHeight: cssH, width: w, height: h, strip: place };
    resize(w, h);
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
    if (drawn) paint(0, 0, W, H);
  }

  // The screen area (x, y, w, h) changed in the source: drawn again on the page.
  function paint(x, y, w, h) {
    drawn = true;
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
  // kept).
  function screenPoint(clientX, clientY) {
    var r = view.getBoundingClientRect();
    var x = Math.floor((clientX - r.left) * W / r.width);
    var y = Math.floor((clientY - r.top) * H / r.height);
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
    // size than asked (its rounding of the CSS size, a pixel or two), the
    // canvas takes the size it is shown at.
    var shown = new ResizeObserver(function (entries) {
      var e = entries[entries.length - 1];
      var box = e.devicePixelContentBoxSize && e.devicePixelContentBoxSize[0];
      if (!box || !box.inlineSize || !box.blockSize) return;
      var dw = Math.abs(box.inlineSize - view.width), dh = Math.abs(box.blockSize - view.height);
      if ((dw || dh) && dw <= 2 && dh <= 2) {
        current.width = box.inlineSize;
        current.height = box.blockSize;
        resize(box.inlineSize, box.blockSize);
      }
    });
    try { shown.observe(view, { box: 'device-pixel-content-box' }); } catch (e) { /* an older browser */ }
  }

  return {
    context: sctx,
    layout: layout,
    paint: paint,
    screenPoint: screenPoint,
    current: function () { return current; },
  };
})();
