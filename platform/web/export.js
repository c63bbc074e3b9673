// The player's files in and out of the page, and nothing lost on the way:
//  - "Exporter": the player's data files of this browser (CONFIGUR.MAT,
//    LISTFICH.FIC, SCORES.FIC, SAUVEGnn.SAV) as one zip archive;
//  - "Importer": such an archive, or the files themselves picked one by one
//    (in any letter case, as a DOS copy holds them), checked by the game's
//    own reading of each kind (storage/file_checks.h), listed, and after a
//    confirmation written in whole, all or nothing; the game then starts
//    again on them;
//  - the browser's question to leave while a game has moves not saved;
//  - the browser asked, on the first visit, to keep the site's storage, and
//    a line of the page saying whether it does.
// Runs after page.js (deferred), whose Module.tervalor it uses.
'use strict';

(function () {
  var tervalor = Module.tervalor;
  var page = tervalor.page;   // page.js: boxes, notices, the game's keyboard
  var leaving = false;        // the page is reloaded on purpose: no question

  // ------------------------------------------------------------ zip
  var crcTable = null;
  function crc32(bytes) {
    if (crcTable === null) {
      crcTable = new Int32Array(256);
      for (var n = 0; n < 256; ++n) {
        var c = n;
        for (var k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320 ^ (c >>> 1)) : (c >>> 1);
        crcTable[n] = c;
      }
    }
    var crc = -1;
    for (var i = 0; i < bytes.length; ++i) crc = crcTable[(crc ^ bytes[i]) & 255] ^ (crc >>> 8);
    return (crc ^ -1) >>> 0;
  }

  // Date and time in the two 16-bit words of a zip (local time, DOS style).
  function dosTime(d) {
    return {
      time: (d.getHours() << 11) | (d.getMinutes() << 5) | (d.getSeconds() >> 1),
      date: (Math.max(d.getFullYear() - 1980, 0) << 9) | ((d.getMonth() + 1) << 5) | d.getDate(),
    };
  }

  // files: [{ name, bytes (Uint8Array), date }] -> the bytes of a zip
  // archive, each file stored as it is (the files are small).
  function makeZip(files) {
    var parts = [], central = [], offset = 0;
    function header(size) { var b = new Uint8Array(size); return { bytes: b, view: new DataView(b.buffer) }; }
    files.forEach(function (f) {
      var name = new TextEncoder().encode(f.name);
      var crc = crc32(f.bytes), t = dosTime(f.date || new Date());
      var local = header(30 + name.length), v = local.view;
      v.setUint32(0, 0x04034B50, true);
      v.setUint16(4, 10, true);           // version needed: 1.0
      v.setUint16(6, 0, true);            // flags
      v.setUint16(8, 0, true);            // stored
      v.setUint16(10, t.time, true);
      v.setUint16(12, t.date, true);
      v.setUint32(14, crc, true);
      v.setUint32(18, f.bytes.length, true);
      v.setUint32(22, f.bytes.length, true);
      v.setUint16(26, name.length, true);
      v.setUint16(28, 0, true);
      local.bytes.set(name, 30);
      var entry = header(46 + name.length), w = entry.view;
      w.setUint32(0, 0x02014B50, true);
      w.setUint16(4, 20, true);           // made by: MS-DOS, 2.0
      w.setUint16(6, 10, true);
      w.setUint16(8, 0, true);
      w.setUint16(10, 0, true);
      w.setUint16(12, t.time, true);
      w.setUint16(14, t.date, true);
      w.setUint32(16, crc, true);
      w.setUint32(20, f.bytes.length, true);
      w.setUint32(24, f.bytes.length, true);
      w.setUint16(28, name.length, true);
      w.setUint32(38, 0x20, true);        // DOS attribute: archive
      w.setUint32(42, offset, true);
      entry.bytes.set(name, 46);
      parts.push(local.bytes, f.bytes);
      central.push(entry.bytes);
      offset += local.bytes.length + f.bytes.length;
    });
    var size = central.reduce(function (n, b) { return n + b.length; }, 0);
    var end = header(22), e = end.view;
    e.setUint32(0, 0x06054B50, true);
    e.setUint16(8, files.length, true);
    e.setUint16(10, files.length, true);
    e.setUint32(12, size, true);
    e.setUint32(16, offset, true);
    return new Blob(parts.concat(central, [end.bytes]), { type: 'application/zip' });
  }

  function inflate(bytes) {
    if (typeof DecompressionStream !== 'function') {
      return Promise.reject(new Error('Ce navigateur ne sait pas décompresser cette archive ; ' +
                                      'choisissez ses fichiers un à un.'));
    }
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    return new Response(stream).arrayBuffer().then(function (b) { return new Uint8Array(b); });
  }

  // The files of a zip archive: a promise of [{ name, bytes }], the names
  // without their folders.  Refuses (rejects with a French message) an
  // archive it cannot read.
  function readZip(bytes, archiveName) {
    var bad = new Error('« ' + archiveName + ' » n\'est pas une archive zip lisible.');
    var v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    var end = -1;
    for (var i = bytes.length - 22; i >= 0 && i >= bytes.length - 22 - 65535; --i) {
      if (v.getUint32(i, true) === 0x06054B50) { end = i; break; }
    }
    if (end < 0) return Promise.reject(bad);
    var count = v.getUint16(end + 10, true), at = v.getUint32(end + 16, true);
    var entries = [];
    try {
      for (var n = 0; n < count; ++n) {
        if (v.getUint32(at, true) !== 0x02014B50) throw bad;
        var flags = v.getUint16(at + 8, true), method = v.getUint16(at + 10, true);
        var crc = v.getUint32(at + 16, true);
        var packed = v.getUint32(at + 20, true), size = v.getUint32(at + 24, true);
        var nameLength = v.getUint16(at + 28, true), extra = v.getUint16(at + 30, true);
        var comment = v.getUint16(at + 32, true), local = v.getUint32(at + 42, true);
        var raw = bytes.subarray(at + 46, at + 46 + nameLength);
        // Names in UTF-8 when the archive says so, else the PC's code page
        // (the game's names are plain letters either way).
        var name = (flags & 0x800) ? new TextDecoder().decode(raw) : Array.prototype.map.call(raw, function (c) {
          return String.fromCharCode(c);
        }).join('');
        at += 46 + nameLength + extra + comment;
        if (/\/$/.test(name)) continue; // a folder
        if (v.getUint32(local, true) !== 0x04034B50) throw bad;
        var start = local + 30 + v.getUint16(local + 26, true) + v.getUint16(local + 28, true);
        if (start + packed > bytes.length) throw bad;
        entries.push({ name: name.replace(/^.*[\\/]/, ''), method: method, flags: flags, crc: crc, size: size,
                       data: bytes.subarray(start, start + packed) });
      }
    } catch (e) {
      return Promise.reject(bad);
    }
    return Promise.all(entries.map(function (x) {
      if (x.flags & 1) return Promise.reject(new Error('« ' + archiveName + ' » est chiffrée : elle ne peut pas être lue.'));
      var got = x.method === 0 ? Promise.resolve(x.data.slice()) : x.method === 8 ? inflate(x.data) : Promise.reject(bad);
      return got.then(function (b) {
        if (b.length !== x.size || crc32(b) !== x.crc) throw new Error('Le fichier ' + x.name + ' de « ' + archiveName + ' » est abîmé.');
        return { name: x.name, bytes: b };
      });
    }));
  }

  // ------------------------------------------------------------ the game's view
  var dir = function () { return tervalor.files.dir; };

  // What the game's reading of its files says of one (web_check_file).
  var SOUND = 0, NOT_OURS = 1, WRONG_LENGTH = 2;
  function check(name, bytes) {
    var n = Module.lengthBytesUTF8(name) + 1;
    var p = Module._malloc(n + bytes.length + 1);
    Module.stringToUTF8(name, p, n);
    Module.HEAPU8.set(bytes, p + n);
    var r = Module._web_check_file(p, p + n, bytes.length);
    Module._free(p);
    return r;
  }

  function storedNames() {
    return FS.readdir(dir()).filter(function (name) {
      if (name === '.' || name === '..') return false;
      try { return FS.isFile(FS.stat(dir() + '/' + name).mode); } catch (e) { return false; }
    }).sort();
  }

  // The player's files as they stand: [{ name, bytes, date }].
  function playerFiles() {
    return storedNames().map(function (name) {
      var path = dir() + '/' + name;
      return { name: name, bytes: FS.readFile(path), date: FS.stat(path).mtime };
    }).filter(function (f) { return check(f.name, f.bytes) !== NOT_OURS; });
  }

  // ------------------------------------------------------------ Exporter
  function exportFiles() {
    if (!Module.calledRun) return;
    var files = playerFiles();
    page.download('tervalor-fichiers-' + page.stamp() + '.zip', makeZip(files));
    page.flash(files.length + ' fichiers exportés dans l\'archive téléchargée.');
  }

  // ------------------------------------------------------------ Importer
  var picker = document.getElementById('import-file');

  // Why a file is refused, in a sentence.
  function describe(name, code, length) {
    var save = /\.SAV$/.test(name);
    var what = save ? 'une sauvegarde' : name === 'SCORES.FIC' ? 'une table des scores' :
      name === 'CONFIGUR.MAT' ? 'un fichier de réglages' : 'un répertoire de sauvegardes';
    var why;
    if (code === WRONG_LENGTH) {
      why = 'il fait ' + length + ' octets, au lieu de ' + (save ? '1000' : name === 'SCORES.FIC' ? '600' :
        name === 'CONFIGUR.MAT' ? 'au moins 186' : 'au plus 99 fiches de 80') + ' octets';
    } else if (name === 'LISTFICH.FIC') {
      why = 'une de ses fiches nomme autre chose qu\'un fichier SAUVEGnn.SAV ou n\'a pas la forme d\'une fiche';
    } else {
      why = 'son contenu n\'a pas la forme attendue';
    }
    return name + ' n\'est pas ' + what + ' de Tervalor : ' + why + '.';
  }

  // The picked files (archives opened) -> a promise of [{ name, bytes }].
  function gather(list) {
    return Promise.all(Array.prototype.map.call(list, function (file) {
      return file.arrayBuffer().then(function (buffer) {
        var bytes = new Uint8Array(buffer);
        var zip = /\.zip$/i.test(file.name) ||
          (bytes.length >= 4 && bytes[0] === 0x50 && bytes[1] === 0x4B && bytes[2] === 3 && bytes[3] === 4);
        return zip ? readZip(bytes, file.name) : [{ name: file.name.replace(/^.*[\\/]/, ''), bytes: bytes }];
      });
    })).then(function (groups) { return [].concat.apply([], groups); });
  }

  function importPicked(list) {
    if (!list || !list.length || !Module.calledRun) return;
    gather(list).then(function (found) {
      var taken = {}, ignored = [], refused = [];
      found.forEach(function (f) {
        var name = f.name.toUpperCase();
        var code = check(name, f.bytes);
        if (code === NOT_OURS) ignored.push(f.name);
        else if (code !== SOUND) refused.push(describe(name, code, f.bytes.length));
        else taken[name] = f.bytes;
      });
      var names = Object.keys(taken).sort();
      if (refused.length) {
        page.box('Import refusé', refused.concat(['Rien n\'a été importé : les fichiers du jeu sont tels qu\'avant.']),
                 [{ label: 'Fermer' }]);
        return;
      }
      if (!names.length) {
        page.box('Rien à importer', ['Aucun des fichiers choisis n\'est un fichier de Tervalor (CONFIGUR.MAT, ' +
                 'LISTFICH.FIC, SCORES.FIC, SAUVEG01.SAV … SAUVEG99.SAV).'], [{ label: 'Fermer' }]);
        return;
      }
      var present = storedNames();
      var lines = names.map(function (name) {
        return name + (present.indexOf(name) >= 0 ? ' : remplacé' : ' : ajouté');
      });
      if (ignored.length) lines.push('Laissés de côté (ce ne sont pas des fichiers du joueur) : ' + ignored.join(', ') + '.');
      if (Module._web_moves_unsaved()) lines.push('La partie en cours n\'est pas sauvegardée : elle sera perdue.');
      lines.push('Le jeu repartira ensuite sur ces fichiers.');
      page.box('Importer ' + names.length + (names.length > 1 ? ' fichiers' : ' fichier'), lines, [
        { label: 'Remplacer', action: function () { replace(taken, names); } },
        { label: 'Annuler' },
      ]);
    }, function (e) {
      page.box('Import refusé', [e.message, 'Rien n\'a été importé : les fichiers du jeu sont tels qu\'avant.'],
               [{ label: 'Fermer' }]);
    });
  }

  // Writes every file whole, then has the browser store them all at once;
  // when it refuses, the files are put back as they were.
  function replace(taken, names) {
    var before = {};
    names.forEach(function (name) {
      var path = dir() + '/' + name;
      try { before[name] = FS.readFile(path); } catch (e) { before[name] = null; }
      FS.writeFile(path, taken[name]);
    });
    tervalor.files.sync().then(function (stored) {
      if (stored) {
        tervalor.files.stop().then(function () {
          leaving = true;
          location.reload();
        });
        return;
      }
      names.forEach(function (name) {
        var path = dir() + '/' + name;
        if (before[name]) FS.writeFile(path, before[name]);
        else FS.unlink(path);
      });
      tervalor.files.sync();
      page.box('Import refusé', ['Le navigateur a refusé d\'enregistrer les fichiers (espace de stockage plein ou refusé).',
               'Rien n\'a été importé : les fichiers du jeu sont tels qu\'avant.'], [{ label: 'Fermer' }]);
    });
  }

  page.button('b-export', exportFiles);
  page.button('b-import', function () { picker.value = ''; picker.click(); }, true);
  picker.addEventListener('change', function () { importPicked(picker.files); });

  // ------------------------------------------------------------ the question to leave
  window.addEventListener('beforeunload', function (e) {
    if (leaving || !Module.calledRun || !Module._web_moves_unsaved || !Module._web_moves_unsaved()) return;
    e.preventDefault();
    e.returnValue = '';
  });
  tervalor.leaving = function () { leaving = true; };

  // ------------------------------------------------------------ keeping the storage
  var line = document.getElementById('storage-line');
  function says(granted) {
    line.textContent = granted
      ? 'Le navigateur garde les fichiers du jeu de ce site (stockage persistant accordé).'
      : 'Le navigateur pourra effacer les fichiers du jeu s\'il manque de place (stockage persistant non accordé) : ' +
        '« Exporter » en garde une copie.';
    line.hidden = false;
    tervalor.storagePersisted = granted;
  }
  function askPersistence() {
    var s = navigator.storage;
    if (!s || !s.persisted || !s.persist) {
      line.textContent = 'Ce navigateur ne dit pas s\'il gardera les fichiers du jeu : « Exporter » en garde une copie.';
      line.hidden = false;
      return Promise.resolve(false);
    }
    return s.persisted().then(function (granted) {
      var asked = false;
      try { asked = localStorage.getItem('tervalor-persist-asked') === '1'; } catch (e) { /* no storage */ }
      if (granted || asked) return granted;
      try { localStorage.setItem('tervalor-persist-asked', '1'); } catch (e) { /* no storage */ }
      return s.persist();
    }).then(function (granted) { says(granted); return granted; }, function () { says(false); return false; });
  }
  if (location.protocol !== 'file:') askPersistence();
})();
