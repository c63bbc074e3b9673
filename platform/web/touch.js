// The pointer on the picture, for the mouse and for touch, and the strip of
// touch buttons.  Loaded after layout.js and before page.js, which calls
// TervalorTouch.install once the game runs.
//
// - Mouse (and pen): the game's pointer follows it on the picture, a button
//   pressed there goes down, a button let go anywhere comes up, as the
//   mouse driver reports it; positions keep their fractions of a CSS pixel,
//   so that every screen pixel can be reached at any scale.
// - Touch: a tap is a left click where the finger was lifted (a finger
//   that slides drags the game's pointer along); a press held about half
//   a second without moving is a right click where it was pressed (help
//   on what lies under the finger).  Two fingers are the browser's (pinch
//   zoom): no click.
// - The strip: shown on a device whose main pointer is coarse, or from the
//   first touch on; Entrée, Échap, Aide (F1) as the keyboard gives them,
//   Clavier (the device's own keyboard for the text fields), and the click
//   of the two buttons together, which ends the value editors.
'use strict';

var TervalorTouch = (function () {
  var view = document.getElementById('screen');
  var frame = document.getElementById('frame');
  var strip = document.getElementById('touchbar');
  var field = document.getElementById('keys');
  var game = null;        // { mouse(x, y, down, up), key(code, key), activate() } from page.js
  var held = 0;           // mouse buttons down, as the game was told (bit 0 left, 1 right, 2 middle)
  var hold = 500, slop = 10;
  var longPresses = 0;    // right clicks made so far (for the tests)

  function tell(point, down, up) {
    if (game) game.mouse(point ? point.x : -1, point ? point.y : 0, down, up);
  }

  function at(e) { return TervalorLayout.screenPoint(e.clientX, e.clientY); }

  // On the picture: over the canvas, or over the frame or the strip (not
  // one of its buttons) within the canvas's box, where the browser's hit
  // test may give a neighbour the last fraction of a pixel.
  function onPicture(e) {
    if (e.target === view) return true;
    if (e.target !== frame && e.target !== strip) return false;
    var r = view.getBoundingClientRect();
    return e.clientX >= r.left && e.clientX < r.right && e.clientY >= r.top && e.clientY < r.bottom;
  }

  // ------------------------------------------------------------ mouse
  // Pointer events carry every button change (a second button pressed
  // while one is held comes as a move) and fractional positions.
  function mouse(e) {
    var over = onPicture(e);
    var now = e.buttons & 7;            // 1 left, 2 right, 4 middle, as the game counts them
    var down = over ? now & ~held : 0;
    var up = held & ~now;
    held = (held & now) | down;
    if (over || down || up) tell(over ? at(e) : null, down, up);
  }

  // ------------------------------------------------------------ touch
  var touch = null;       // { id, x, y (where pressed, CSS), point, timer, moved, long }

  function touchDown(e) {
    if (touch) {           // a second finger: a pinch, not a click
      cancelTouch();
      return;
    }
    var point = at(e);
    touch = { id: e.pointerId, x: e.clientX, y: e.clientY, point: point, long: false, moved: false };
    tell(point, 0, 0);
    touch.timer = setTimeout(function () {
      if (!touch || touch.moved) return;
      touch.long = true;
      ++longPresses;
      tell(touch.point, 2, 0);
      tell(null, 0, 2);
    }, hold);
  }

  function touchMove(e) {
    if (!touch || e.pointerId !== touch.id) return;
    if (!touch.moved && Math.hypot(e.clientX - touch.x, e.clientY - touch.y) > slop) {
      touch.moved = true;
      clearTimeout(touch.timer);
    }
    if (touch.moved && !touch.long) {
      touch.point = at(e);
      tell(touch.point, 0, 0);
    }
  }

  function touchUp(e) {
    if (!touch || e.pointerId !== touch.id) return;
    var t = touch;
    cancelTouch();
    if (game) game.activate();
    if (!t.long) {
      tell(t.point, 1, 0);
      tell(null, 0, 1);
    }
  }

  // The strip comes with the first touch, once the finger is off the
  // picture (the picture then moves over to make room for it).
  function cancelTouch() {
    if (!touch) return;
    clearTimeout(touch.timer);
    touch = null;
    showStrip();
  }

  // ------------------------------------------------------------ the strip
  function showStrip() {
    if (!strip.hidden) return;
    strip.hidden = false;
    // Focus on the hidden field brings up no keyboard of the device's own
    // until "Clavier" asks for it.
    if (field.getAttribute('inputmode') !== 'text') field.setAttribute('inputmode', 'none');
    TervalorLayout.layout();
  }

  function deviceKeyboard() {
    var on = field.getAttribute('inputmode') !== 'text';
    field.setAttribute('inputmode', on ? 'text' : 'none');
    document.getElementById('t-keyboard').setAttribute('aria-pressed', on ? 'true' : 'false');
    // The device's keyboard comes up (or goes) as the field takes the focus again.
    field.blur();
    field.focus({ preventScroll: true });
  }

  var actions = {
    't-enter': function () { game.key('Enter', 'Enter'); },
    't-escape': function () { game.key('Escape', 'Escape'); },
    't-help': function () { game.key('F1', 'F1'); },
    't-keyboard': deviceKeyboard,
    't-both': function () { tell(null, 3, 0); tell(null, 0, 3); },
  };

  function install(hooks) {
    game = hooks;
    window.addEventListener('pointerdown', function (e) {
      if (e.pointerType === 'touch') {
        if (onPicture(e)) touchDown(e);
        else showStrip();
      } else {
        mouse(e);
      }
    });
    window.addEventListener('pointermove', function (e) {
      if (e.pointerType === 'touch') touchMove(e);
      else mouse(e);
    });
    window.addEventListener('pointerup', function (e) {
      if (e.pointerType === 'touch') touchUp(e);
      else mouse(e);
    });
    window.addEventListener('pointercancel', function (e) {
      if (e.pointerType === 'touch' && touch && e.pointerId === touch.id) cancelTouch();
    });
    window.addEventListener('blur', function () { held = 0; cancelTouch(); });
    Object.keys(actions).forEach(function (id) {
      var b = document.getElementById(id);
      // The focus stays on the field that takes the keyboard.
      b.addEventListener('mousedown', function (e) { e.preventDefault(); });
      b.addEventListener('click', function () {
        game.activate();
        actions[id]();
        if (id !== 't-keyboard') field.focus({ preventScroll: true });
      });
    });
  }

  if (window.matchMedia && matchMedia('(pointer: coarse)').matches) showStrip();

  return { install: install, showStrip: showStrip, longPresses: function () { return longPresses; } };
})();
