// The page around the game: the canvas (layout.js scales it, touch.js takes
// the pointer and the touch strip), the hidden text field
// that takes the keyboard, the speaker, the page's buttons (full screen,
// screenshot, printer file, last printout, reset, sound), the page's boxes,
// its notices and the failures it explains, one game per browser at a time,
// and the hooks the browser tests use; export.js adds the files in and out.
// The game itself is tervalor-web.js / tervalor-web.wasm (platform/web/web.cpp
// calls the routines of Module.tervalor below).
'use strict';

var Module = { tervalor: {} };

(function () {
  var W = 640, H = 480;
  var canvas = document.getElementById('screen');
  var ctx = TervalorLayout.context;   // the game's 640 x 480 screen
  var field = document.getElementById('keys');
  var frame = document.getElementById('frame');
  var notice = document.getElementById('notice');
  var t0 = performance.now();
  var ended = false;

  // The delivered data files, copied in when missing (the first visit).
  var delivered = ['CONFIGUR.MAT', 'LISTFICH.FIC', 'SCORES.FIC', 'AIDE.TXT'];

  var palette = [
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
  ];

  // The notice above the picture: the lasting state (show), or for a few
  // seconds the outcome of a button (flash); the picture is fitted again to
  // the room the notice leaves.
  var lasting = { message: '', kind: '' }, flashTimer = 0;
  function put(message, kind) {
    notice.textContent = message;
    notice.className = kind || '';
    notice.hidden = !message;
    TervalorLayout.layout();
  }
  function show(message, kind) {
    // A failure stays (the module may fail while the page waits for its turn).
    if (failed && kind !== 'failure') return;
    lasting = { message: message, kind: kind || '' };
    if (!flashTimer) put(message, kind);
  }
  function flash(message) {
    clearTimeout(flashTimer);
    put(message, 'info');
    flashTimer = setTimeout(function () {
      flashTimer = 0;
      put(lasting.message, lasting.kind);
    }, 5000);
  }

  function download(name, blob) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
  }

  function stamp() {
    var d = new Date();
    function two(n) { return (n < 10 ? '0' : '') + n; }
    return d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' +
      two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds());
  }

  document.addEventListener('fullscreenchange', function () { field.focus(); });

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (frame.requestFullscreen) frame.requestFullscreen().catch(function () {});
  }

  // ------------------------------------------------------------ screen
  var image = null, imageBuffer = null, firstFrame = 0;

  function putPixels(ptr, x, y, w, h) {
    var buffer = Module.HEAPU8.buffer;
    if (image === null || imageBuffer !== buffer || image.data.byteOffset !== ptr) {
      image = new ImageData(new Uint8ClampedArray(buffer, ptr, W * H * 4), W, H);
      imageBuffer = buffer;
    }
    ctx.putImageData(image, 0, 0, x, y, w, h);
    TervalorLayout.paint(x, y, w, h);
    if (!firstFrame) {
      firstFrame = performance.now();
      tervalor.firstFrameMs = firstFrame;
      keepOffline();
    }
    if (!tervalor.shownFrameMs && !allBlack(ptr, x, y, w, h)) tervalor.shownFrameMs = performance.now();
  }

  // The area holds only black (the screen before the game draws anything).
  function allBlack(ptr, x, y, w, h) {
    var px = new Uint32Array(Module.HEAPU8.buffer, ptr, W * H);
    for (var r = y; r < y + h; ++r)
      for (var i = r * W + x, end = i + w; i < end; ++i)
        if ((px[i] & 0xFFFFFF) !== 0) return false;
    return true;
  }

  // The game's screen (without the mouse cursor) as a PNG.
  function screenshot() {
    var ptr = Module._web_framebuffer();
    var px = Module.HEAPU8.subarray(ptr, ptr + W * H);
    var c = document.createElement('canvas');
    c.width = W;
    c.height = H;
    var g = c.getContext('2d');
    var img = g.createImageData(W, H);
    for (var i = 0; i < W * H; ++i) {
      var rgb = palette[px[i] & 15];
      img.data[4 * i] = rgb >> 16;
      img.data[4 * i + 1] = (rgb >> 8) & 255;
      img.data[4 * i + 2] = rgb & 255;
      img.data[4 * i + 3] = 255;
    }
    g.putImageData(img, 0, 0);
    c.toBlob(function (blob) { download('tervalor-' + stamp() + '.png', blob); }, 'image/png');
  }

  // ------------------------------------------------------------ speaker
  // A square wave, band-limited by the browser, at a moderate level; a
  // short ramp where sound starts or stops so that notes do not click.
  // The audio context may only start on a key or a click: it is created
  // then, and let rest after ten seconds of silence.
  var audio = null, wave = null, waveHz = 0, idleTimer = 0;
  var level = 0.25, ramp = 0.0007;
  var muted = false;   // the page's "Son" button; the game's own setting is untouched
  try { muted = localStorage.getItem('tervalor-muted') === '1'; } catch (e) { /* no storage */ }

  function audioUnlock() {
    if (audio === null) {
      var AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return;
      audio = new AC();
      var out = audio.createGain();
      out.gain.value = muted ? 0 : level;
      out.connect(audio.destination);
      tervalor.audio = { context: audio, output: out };
    }
    if (audio.state === 'suspended') audio.resume().catch(function () {});
  }

  function tone(hz) {
    if (audio === null) return;
    var t = audio.currentTime;
    clearTimeout(idleTimer);
    if (hz > 0) {
      if (audio.state === 'suspended') audio.resume().catch(function () {});
      if (wave === null) {
        var osc = audio.createOscillator();
        var env = audio.createGain();
        osc.type = 'square';
        osc.frequency.value = hz;
        env.gain.value = 0;
        osc.connect(env);
        env.connect(tervalor.audio.output);
        osc.start(t);
        wave = { osc: osc, env: env };
      } else {
        wave.osc.frequency.setValueAtTime(hz, t);
      }
      wave.env.gain.cancelScheduledValues(t);
      wave.env.gain.setTargetAtTime(1, t, ramp / 3);
      waveHz = hz;
    } else if (wave !== null) {
      var w = wave;
      wave = null;
      waveHz = 0;
      w.env.gain.cancelScheduledValues(t);
      w.env.gain.setTargetAtTime(0, t, ramp / 3);
      w.osc.stop(t + 0.05);
      w.osc.onended = function () { w.osc.disconnect(); w.env.disconnect(); };
    }
    if (hz <= 0) {
      idleTimer = setTimeout(function () {
        if (audio && wave === null && audio.state === 'running') audio.suspend().catch(function () {});
      }, 10000);
    }
  }

  // ------------------------------------------------------------ keyboard
  var waiting = null;   // the game waits for input: its wake-up

  function wake() {
    if (waiting) {
      var w = waiting;
      waiting = null;
      w();
    }
  }

  function waitInput(ms) {
    return new Promise(function (resolve) {
      var timer = setTimeout(function () { waiting = null; resolve(); }, ms);
      waiting = function () { clearTimeout(timer); resolve(); };
    });
  }

  // Strings for the game's routines, in a buffer of its memory.  (ccall
  // will not do: while the game sleeps it defers the call.)
  var strings = 0, stringsSize = 0;
  function cstrings(list) {
    var need = list.reduce(function (n, s) { return n + Module.lengthBytesUTF8(s) + 1; }, 0);
    if (need > stringsSize) {
      if (strings) Module._free(strings);
      stringsSize = Math.max(256, need);
      strings = Module._malloc(stringsSize);
    }
    var at = strings, out = [];
    list.forEach(function (s) {
      out.push(at);
      at += Module.stringToUTF8(s, at, stringsSize - (at - strings));
      ++at;
    });
    return out;
  }

  function sendText(text) {
    if (text) Module._web_text(cstrings([text])[0]);
  }

  function takeField() {
    var text = field.value;
    field.value = '';
    sendText(text);
    wake();
  }

  // Tab and Shift+Tab from the game go to the page's buttons.
  function pageButtons() {
    return Array.prototype.filter.call(document.querySelectorAll('header button'), function (b) {
      return !b.hidden && !b.disabled && b.offsetParent !== null;
    });
  }

  var keyboardLine = document.getElementById('keyboard');
  function keyboardShown() {
    var game = document.activeElement === field && !ended;
    document.body.classList.toggle('game-keys', game);
    keyboardLine.textContent = game ? 'Clavier : au jeu' :
      ended ? '' : 'Clavier : à la page (cliquez l\'image pour le rendre au jeu)';
  }
  document.addEventListener('focusin', keyboardShown);
  document.addEventListener('focusout', function () { setTimeout(keyboardShown, 0); });

  // A key pressed (the field's keydown, or a button of the touch strip):
  // returns true when the browser must not act on it.
  function keyDown(code, key, mods) {
    var p = cstrings([code, key]);
    var handled = Module._web_key_down(p[0], p[1], mods);
    wake();
    return handled;
  }

  function installInput() {
    field.addEventListener('keydown', function (e) {
      audioUnlock();
      if (ended) return; // the program is over: every key is the browser's
      if (e.isComposing || e.keyCode === 229) return; // a composition takes the key

      var mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0) |
        (e.getModifierState && e.getModifierState('AltGraph') ? 16 : 0) |
        (!e.getModifierState || e.getModifierState('NumLock') ? 32 : 0) | (e.repeat ? 64 : 0);
      if (keyDown(e.code || '', e.key || '', mods)) e.preventDefault();
      else if (e.code === 'Tab' && !e.ctrlKey && !e.altKey && !e.metaKey) {
        // Left by the game: from it, Tab and Shift+Tab go to the page's buttons.
        var list = pageButtons();
        if (list.length) {
          e.preventDefault();
          list[e.shiftKey ? list.length - 1 : 0].focus();
        }
      }
    });
    TervalorTouch.install({
      mouse: function (x, y, down, up) { Module._web_mouse(x, y, down, up); },
      key: function (code, key) { keyDown(code, key, 32); },
      activate: audioUnlock,
    });
    field.addEventListener('input', function (e) {
      if (e.isComposing) return; // the accent is not done yet
      takeField();
    });
    field.addEventListener('compositionend', function () { setTimeout(takeField, 0); });
    canvas.addEventListener('mousedown', function (e) {
      audioUnlock();
      field.focus({ preventScroll: true });
      e.preventDefault();
    });
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    field.focus({ preventScroll: true });
  }

  // ------------------------------------------------------------ test hooks
  // settled(): resolves at the first input poll at which the game has read
  // every key and click sent so far.  shot(): the canvas pixels at that
  // poll, as one letter a..p per pixel: { screen } as the player sees it,
  // { raw } the game's screen without the mouse cursor.
  var settledWaiters = [], shotWanted = 0, shotResolve = null;

  function polled(settled) {
    tervalor.polls++;
    if (!settled) return 0;
    if (settledWaiters.length) {
      var list = settledWaiters;
      settledWaiters = [];
      list.forEach(function (f) { f(); });
    }
    if (shotWanted) {
      var s = shotWanted;
      shotWanted = 0;
      return s;
    }
    return 0;
  }

  var shotTaking = {};

  function shotTaken(raw) {
    var data = ctx.getImageData(0, 0, W, H).data;
    var index = {};
    palette.forEach(function (rgb, i) { index[rgb] = i; });
    var out = new Array(W * H);
    for (var i = 0; i < W * H; ++i) {
      var rgb = (data[4 * i] << 16) | (data[4 * i + 1] << 8) | data[4 * i + 2];
      var k = index[rgb];
      out[i] = k === undefined ? '?' : String.fromCharCode(97 + k);
    }
    shotTaking[raw ? 'raw' : 'screen'] = out.join('');
    if (raw) {
      var r = shotResolve, s = shotTaking;
      shotResolve = null;
      shotTaking = {};
      if (r) r(s);
    }
  }

  // ------------------------------------------------------------ the page's boxes
  // A box is open at most one at a time; Escape closes it before any key
  // reaches the game, and the keyboard goes back to the game after it.
  var header = document.querySelector('header');
  var openBox = null;

  function placeBox(box) {
    var top = Math.max(4, Math.min(header.getBoundingClientRect().bottom + 4, window.innerHeight / 3));
    box.style.top = top + 'px';
    box.style.maxHeight = (window.innerHeight - top - 8) + 'px';
  }

  function openTheBox(box) {
    if (openBox && openBox !== box) closeBox();
    openBox = box;
    box.hidden = false;
    placeBox(box);
    var first = box.querySelector('button:not([hidden])');
    if (first) first.focus({ preventScroll: true });
  }

  function closeBox() {
    if (!openBox) return;
    openBox.hidden = true;
    openBox = null;
    field.focus({ preventScroll: true });
  }

  document.addEventListener('keydown', function (e) {
    if (openBox && (e.key === 'Escape' || e.code === 'Escape')) {
      e.preventDefault();
      e.stopPropagation();
      closeBox();
      return;
    }
    // The page's own keys work wherever the keyboard is (the game's field
    // reads them itself, through the game's keyboard).
    if (e.target !== field && !e.repeat && Module.calledRun && !e.ctrlKey && !e.metaKey) {
      var action = e.code === 'F11' || (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) ? 1 :
        e.code === 'F12' && !e.altKey ? 2 : 0;
      if (action) {
        e.preventDefault();
        pageAction(action);
      }
    }
  }, true);
  window.addEventListener('resize', function () { if (openBox) placeBox(openBox); fitPaper(); });

  // A box of text lines and buttons ({ label, action }): any button closes
  // it, then does its action.
  function messageBox(title, lines, buttons) {
    var box = document.getElementById('dialog');
    document.getElementById('dialog-title').textContent = title;
    var text = document.getElementById('dialog-text');
    text.textContent = '';
    lines.forEach(function (line) {
      var p = document.createElement('p');
      p.textContent = line;
      text.appendChild(p);
    });
    var row = document.getElementById('dialog-buttons');
    row.textContent = '';
    buttons.forEach(function (b) {
      var el = document.createElement('button');
      el.type = 'button';
      el.textContent = b.label;
      el.addEventListener('click', function () {
        closeBox();
        if (b.action) b.action();
      });
      row.appendChild(el);
    });
    openTheBox(box);
  }

  // ------------------------------------------------------------ the last printout
  var paper = null; // the printed page's size in inches: { w, h }

  // The printed page as large as the box leaves room for, at its paper's
  // proportions (a printer's dots are not always square).
  function fitPaper() {
    var pc = document.getElementById('printout-canvas');
    var box = document.getElementById('printout');
    if (!paper || box.hidden) return;
    var room = document.getElementById('printout-paper');
    var head = box.querySelector('.box-head').offsetHeight + document.getElementById('printout-text').offsetHeight + 24;
    var w = Math.min(window.innerWidth - 40, 1060);
    var h = parseFloat(box.style.maxHeight) - head;
    var k = Math.max(0.1, Math.min(w / paper.w, h / paper.h));
    pc.style.width = Math.floor(paper.w * k) + 'px';
    pc.style.height = Math.floor(paper.h * k) + 'px';
    room.style.maxHeight = Math.max(0, h) + 'px';
  }

  function showLastDump() {
    var box = document.getElementById('printout');
    var text = document.getElementById('printout-text');
    var pc = document.getElementById('printout-canvas');
    var save = document.getElementById('printout-save');
    if (!Module._web_decode_last_dump()) {
      // Nothing printed yet, or nothing readable: the message alone.
      paper = null;
      text.textContent = Module.UTF8ToString(Module._web_dump_message());
      pc.hidden = true;
      save.hidden = true;
      openTheBox(box);
      return;
    }
    var w = Module._web_dump_width(), h = Module._web_dump_height();
    var ptr = Module._web_dump_dots();
    var dots = Module.HEAPU8.subarray(ptr, ptr + w * h);
    pc.width = w;
    pc.height = h;
    var g = pc.getContext('2d');
    var img = g.createImageData(w, h);
    var px = new Uint32Array(img.data.buffer);
    for (var i = 0; i < w * h; ++i) px[i] = dots[i] ? 0xFF000000 : 0xFFFFFFFF;
    g.putImageData(img, 0, 0);
    // The paper at its size: so many dots an inch across and down.
    paper = { w: w / Module._web_dump_dpi_x(), h: h / Module._web_dump_dpi_y() };
    pc.hidden = false;
    save.hidden = false;
    text.textContent = 'Dernière copie d\'écran, telle que l\'imprimante ' +
      Module.UTF8ToString(Module._web_dump_message()) + ' l\'aurait imprimée.';
    Module._web_dump_release();
    openTheBox(box);
    fitPaper();
  }

  // ------------------------------------------------------------ buttons
  // A page button: its action, then the keyboard back to the game (unless
  // the action opened a box, or keep is set: a file picker).
  function button(id, action, keep) {
    document.getElementById(id).addEventListener('click', function () {
      action();
      if (!keep && !openBox) field.focus({ preventScroll: true });
    });
  }
  button('b-fullscreen', toggleFullscreen);
  button('b-screenshot', function () { if (Module.calledRun) screenshot(); });
  button('b-printer', function () {
    var bytes = Module.calledRun ? tervalor.files.read('IMPRIM.PRN') : null;
    if (!bytes || !bytes.length) { flash('Rien n\'a encore été imprimé.'); return; }
    download('IMPRIM.PRN', new Blob([bytes], { type: 'application/octet-stream' }));
  });
  button('b-printout', function () { if (Module.calledRun) showLastDump(); });
  document.getElementById('printout-close').addEventListener('click', closeBox);
  document.getElementById('printout-save').addEventListener('click', function () {
    document.getElementById('printout-canvas').toBlob(function (blob) {
      download('impression-' + stamp() + '.png', blob);
    }, 'image/png');
  });
  var soundButton = document.getElementById('b-sound');
  function soundShown() {
    soundButton.textContent = muted ? 'Son coupé' : 'Son';
    soundButton.setAttribute('aria-pressed', muted ? 'false' : 'true');
  }
  soundShown();
  button('b-sound', function () {
    muted = !muted;
    try { localStorage.setItem('tervalor-muted', muted ? '1' : '0'); } catch (e) { /* no storage */ }
    if (tervalor.audio) tervalor.audio.output.gain.value = muted ? 0 : level;
    soundShown();
  });
  button('b-reset', function () {
    if (!window.confirm('Réinitialiser Tervalor ?\n\nLes parties sauvegardées, les meilleurs scores et ' +
                        'les réglages de ce navigateur seront effacés, et le jeu repartira des fichiers d\'origine.')) return;
    resetFiles();
  });

  function resetFiles() {
    var stop = tervalor.files ? tervalor.files.stop() : Promise.resolve();
    stop.then(function () {
      if (tervalor.leaving) tervalor.leaving();
      var req = indexedDB.deleteDatabase('/tervalor');
      req.onsuccess = req.onerror = req.onblocked = function () { location.reload(); };
    });
  }

  function pageAction(action) {
    if (action === 1) toggleFullscreen();
    else if (action === 2) screenshot();
  }

  // ------------------------------------------------------------ the module
  var clockOffset = 0, clockFrozen = null;

  var tervalor = Module.tervalor = Object.assign(Module.tervalor || {}, {
    putPixels: putPixels,
    installInput: installInput,
    clockMs: function () { return clockFrozen !== null ? clockFrozen : Date.now() + clockOffset; },
    tone: tone,
    waitInput: waitInput,
    wake: wake,
    pageAction: pageAction,
    polled: polled,
    shotTaken: shotTaken,
    ended: function () {
      ended = true;
      if (failed || gameSaid) {
        document.body.classList.add('ended');
        keyboardShown();
        return;
      }
      show('La partie est terminée. Rechargez la page (F5) pour jouer encore.', 'info');
      document.body.classList.add('ended');
      keyboardShown();
    },
    polls: 0,
    firstFrameMs: 0,
    shownFrameMs: 0,   // the first frame that is not all black: the game's first screen
    startMs: t0,
    // For the tests.
    // Both wake a game that waits for a key, so that it polls again at once
    // rather than at the end of its wait.
    settled: function () {
      return new Promise(function (resolve) { settledWaiters.push(resolve); wake(); });
    },
    shot: function () {
      return new Promise(function (resolve) {
        shotResolve = resolve;
        shotWanted = 1;
        wake();
      });
    },
    // The game's clock from that local date and time on; frozen there
    // when frozen is true.
    setClock: function (year, month, day, hour, minute, second, frozen) {
      var t = new Date(year, month - 1, day, hour, minute, second).getTime();
      clockOffset = t - Date.now();
      clockFrozen = frozen ? t : null;
    },
    keysPending: function () { return Module._web_keys_pending(); },
    // The picture's size (layout.js) and the game's pointer in screen pixels.
    picture: function () { return TervalorLayout.current(); },
    pointer: function () { var p = Module._web_pointer(); return { x: p >> 16, y: p & 0xFFFF }; },
    toneHz: function () { return waveHz; },
    reset: resetFiles,
    // For export.js.
    page: { download: download, stamp: stamp, flash: flash, box: messageBox, button: button },
  });

  // ------------------------------------------------------------ the page's text
  // In French; the same in English for a browser set to another language.
  var french = /^fr\b/i.test(navigator.language || 'fr');
  document.getElementById('about-fr').hidden = !french;
  document.getElementById('about-en').hidden = french;

  // ------------------------------------------------------------ failures
  // One clear French line for each way the game cannot run; the loader's
  // own lines (in English, for developers) go to the browser's console only.
  var failed = false;
  function failure(message) {
    failed = true;
    document.body.classList.add('ended');
    show(message, 'failure');
  }
  var gameRunning = false; // main has begun: what it writes on the console is the game's own text
  var gameSaid = false;     // and it wrote some
  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) {
    console.warn(text);
    if (gameRunning && !failed && !/^(Aborted|warning|Tervalor:)/.test(text)) {
      // The game's own message before or outside its screen (a file it
      // cannot open at start-up), in French: it stays when the game ends.
      gameSaid = true;
      show(text.trim(), 'failure');
    }
  };
  Module.onRuntimeInitialized = function () { gameRunning = true; };
  Module.onAbort = function () {
    failure('Le jeu s\'est arrêté : le module du jeu (tervalor-web.wasm) n\'a pas pu être chargé ou a cessé de ' +
            'fonctionner. Rechargez la page ; si cela se reproduit, le site est peut-être incomplet.');
  };
  tervalor.failure = failure;
  Module.noExitRuntime = true;

  // The game's module is fetched and compiled while the page waits for its
  // turn (one game per browser, below) and lays itself out.  Once the
  // module has loaded and the turn is this page's, the files are read from
  // IndexedDB while the module may still compile; they go into its file
  // system before the game starts.
  var loaded = false, ourTurn = false;
  Module.preInit = [function () {
    Module.addRunDependency('tervalor-turn');
    tervalor.files.open();
    loaded = true;
    readFiles();
  }];
  Module.preRun = [function () { tervalor.files.prepare(delivered); }];
  function readFiles() {
    if (!loaded || !ourTurn) return;
    tervalor.files.readAhead(delivered);
    Module.removeRunDependency('tervalor-turn');
  }

  // The module's two files under the names index.html gives them (the
  // build names them by their content, so that the browser may keep them).
  function preloaded(kind, plain) {
    var link = document.querySelector('link[rel="preload"][as="' + kind + '"]');
    return link ? link.getAttribute('href') : plain;
  }
  var moduleWasm = preloaded('fetch', 'tervalor-web.wasm');
  Module.locateFile = function (path, prefix) { return prefix + (path === 'tervalor-web.wasm' ? moduleWasm : path); };

  function loadModule() {
    var s = document.createElement('script');
    s.src = preloaded('script', 'tervalor-web.js');
    s.async = true;
    s.onerror = function () {
      failure('Le jeu n\'a pas pu être chargé : le fichier tervalor-web.js manque sur le serveur ou n\'a pas ' +
              'pu être lu. Rechargez la page ; si cela se reproduit, le site est peut-être incomplet.');
    };
    document.body.appendChild(s);
  }

  // This page's turn: the game may read its files and start.
  function start() {
    if (window.tervalorStartClock) tervalor.setClock.apply(null, window.tervalorStartClock);
    tervalor.filesChanged = function (s) {
      if (!s.persistent) show('Ce navigateur ne garde pas les fichiers du jeu : les parties, scores et réglages seront perdus à la fermeture de la page.', 'warn');
      else if (s.refused) show('Le navigateur refuse d\'enregistrer les fichiers du jeu (espace de stockage plein ou refusé) : les dernières modifications ne sont pas gardées.', 'warn');
      else show('');
    };
    ourTurn = true;
    readFiles();
  }

  // After one visit the page loads and plays with no network (sw.js): the
  // offline copy is registered once the game shows its first screen, so
  // that its fetching never delays the game's.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    setTimeout(function () {
      navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('Tervalor: no offline copy', e); });
    }, 500);
  }

  // Why the page cannot run the game at all, or null.
  function cannotRun() {
    if (location.protocol === 'file:') {
      return 'Cette page doit être servie par un serveur web : ouverte depuis un fichier (file://), le navigateur ' +
        'refuse d\'y charger le jeu. Dans le dossier du jeu, lancez scripts/serve-web.sh (ou tout serveur de ' +
        'fichiers statiques, par exemple « python3 -m http.server 8080 » dans le dossier de la page), puis ouvrez ' +
        'http://127.0.0.1:8080/ dans le navigateur.';
    }
    if (typeof WebAssembly !== 'object' || typeof Promise !== 'function' || typeof fetch !== 'function' ||
        !window.indexedDB || typeof TextEncoder !== 'function') {
      return 'Ce navigateur est trop ancien pour Tervalor : il y faut WebAssembly et IndexedDB. Ouvrez la page ' +
        'dans une version récente de Firefox, Chrome, Edge ou Safari.';
    }
    return null;
  }
  var refusal = cannotRun();
  if (!refusal) {
    loadModule();
    TervalorLayout.layout();
  }

  // One game per browser at a time: the files are shared by every tab of
  // this site, and two games writing them would spoil each other's saves.
  if (refusal) {
    failure(refusal);
  } else if (window.TervalorEarly && TervalorEarly.lock) {
    // Asked for by index.html as the page began to load.
    TervalorEarly.lock.then(function (got) {
      if (got) {
        start();
        return;
      }
      document.body.classList.add('elsewhere');
      show('Tervalor est déjà ouvert dans un autre onglet ou une autre fenêtre de ce navigateur. ' +
           'Le jeu démarrera ici dès que l\'autre sera fermé.', 'warn');
      return navigator.locks.request('tervalor', function () {
        document.body.classList.remove('elsewhere');
        show('');
        start();
        return new Promise(function () {});
      });
    });
  } else if (window.BroadcastChannel) {
    // Without Web Locks (a page not served from this machine or over
    // HTTPS): the running game answers the others' call.
    var channel = new BroadcastChannel('tervalor'), running = false, answered = false;
    channel.onmessage = function (e) {
      if (e.data === 'open?' && running) channel.postMessage('open');
      else if (e.data === 'open') answered = true;
    };
    var ask = function () {
      answered = false;
      channel.postMessage('open?');
      setTimeout(function () {
        if (answered) {
          document.body.classList.add('elsewhere');
          show('Tervalor est déjà ouvert dans un autre onglet ou une autre fenêtre de ce navigateur. ' +
               'Le jeu démarrera ici dès que l\'autre sera fermé.', 'warn');
          setTimeout(ask, 1000);
          return;
        }
        document.body.classList.remove('elsewhere');
        show('');
        running = true;
        start();
      }, 200);
    };
    ask();
  } else {
    start();
  }
})();
