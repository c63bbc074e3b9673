// The game's current directory in the browser: Emscripten's IndexedDB file
// system (IDBFS) mounted at /tervalor, filled from IndexedDB before the game
// starts, seeded with the delivered data files that are missing (the first
// visit), and written through to IndexedDB after every change.
//
// Runs inside the module (it is its --pre-js), before the game.
//
// IDBFS writes a directory's changes in one IndexedDB transaction.  Its own
// reconcile step lets an error go by (it keeps the transaction going, so the
// rest is stored, and it may report success or never answer); here the step
// is replaced so that any error aborts the transaction (nothing of that
// write-through is stored) and is reported once.  A file written twice in
// the same millisecond is written through even though its time stamp did not
// change.
//
// While the browser refuses to store (a full or refused quota), the files can
// no longer be opened for writing: the game shows its own message for a file
// it cannot write, and no save is ever half stored.  The page says why; a
// later write-through that succeeds lifts the refusal.

/* global Module, FS, IDBFS, tervalor_errno, addRunDependency, removeRunDependency */

Module.tervalor = Module.tervalor || {};

Module.tervalor.files = (function () {
  'use strict';
  var dir = '/tervalor';
  var changed = false;          // something changed since the last write-through
  var forced = {};              // paths written since then
  var refused = false;          // the last write-through failed
  var lastTry = 0;
  var running = null;           // the write-through under way (a promise)
  var stopped = false;          // after "Réinitialiser": nothing more is stored
  var persistent = true;        // IndexedDB could be opened at all
  var filling = false;          // the directory is being filled from IndexedDB

  function inside(path) {
    return typeof path === 'string' && (path === dir || path.indexOf(dir + '/') === 0);
  }

  function absolute(path) {
    if (typeof path !== 'string') return path;
    if (path.charAt(0) === '/') return path;
    return FS.cwd().replace(/\/$/, '') + '/' + path;
  }

  function mark(path) {
    if (filling || !inside(path)) return;
    changed = true;
    forced[path] = true;
  }

  // The page shows the state of the storing (page.js).
  function tell() {
    if (Module.tervalor.filesChanged) Module.tervalor.filesChanged({ refused: refused, persistent: persistent });
  }

  // ------------------------------------------------------------ IDBFS, mended
  function reconcile(src, dst, callback) {
    var create = [];
    Object.keys(src.entries).forEach(function (key) {
      var e = src.entries[key];
      var e2 = dst.entries[key];
      if (!e2 || e.timestamp.getTime() !== e2.timestamp.getTime() ||
          (dst.type === 'remote' && forced[key])) create.push(key);
    });
    var remove = [];
    Object.keys(dst.entries).forEach(function (key) {
      if (!src.entries[key]) remove.push(key);
    });
    if (!create.length && !remove.length) return callback(null);

    var db = src.type === 'remote' ? src.db : dst.db;
    var transaction;
    try {
      transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    } catch (e) {
      return callback(e);
    }
    var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
    var finished = false;
    function finish(err) {
      if (finished) return;
      finished = true;
      callback(err);
    }
    function fail(err) {
      if (finished) return;
      try { transaction.abort(); } catch (e) { /* already over */ }
      finish(err || new Error('IndexedDB'));
    }
    transaction.oncomplete = function () { finish(null); };
    transaction.onabort = function () { finish(transaction.error || new Error('IndexedDB transaction aborted')); };
    transaction.onerror = function () { /* the abort that follows reports it */ };

    function request(make) {
      try {
        var req = make();
        req.onerror = function () { fail(req.error); };
      } catch (e) {
        fail(e);
      }
    }
    create.sort().forEach(function (path) {
      if (dst.type === 'local') {
        IDBFS.loadRemoteEntry(store, path, function (err, entry) {
          if (err) return fail(err);
          IDBFS.storeLocalEntry(path, entry, function (err2) { if (err2) fail(err2); });
        });
      } else {
        IDBFS.loadLocalEntry(path, function (err, entry) {
          if (err) return fail(err);
          request(function () { return store.put(entry, path); });
        });
      }
    });
    remove.sort().reverse().forEach(function (path) {
      if (dst.type === 'local') {
        IDBFS.removeLocalEntry(path, function (err) { if (err) fail(err); });
      } else {
        request(function () { return store.delete(path); });
      }
    });
  }

  // ------------------------------------------------------------ change tracking
  var O_ACCMODE = 3, O_CREAT = 64, O_TRUNC = 512, O_APPEND = 1024;

  function writes(flags) {
    return (flags & O_ACCMODE) !== 0 || (flags & (O_CREAT | O_TRUNC | O_APPEND)) !== 0;
  }

  function refuse() {
    throw new FS.ErrnoError(tervalor_errno.ENOSPC); // library.js
  }

  function wrap() {
    var open = FS.open;
    FS.open = function (path, flags) {
      var f = typeof flags === 'string' ? FS.modeStringToFlags(flags) : flags;
      var where = absolute(typeof path === 'string' ? path : '');
      if (inside(where) && writes(f)) {
        if (refused && !stopped) refuse();
        var existed = true;
        try { FS.lookupPath(where); } catch (e) { existed = false; }
        var stream = open.apply(this, arguments);
        if ((f & O_TRUNC) || !existed) mark(stream.path || where);
        return stream;
      }
      return open.apply(this, arguments);
    };
    var write = FS.write;
    FS.write = function (stream) {
      var n = write.apply(this, arguments);
      if (stream && stream.path) mark(stream.path);
      return n;
    };
    var rename = FS.rename;
    FS.rename = function (from, to) {
      rename.apply(this, arguments);
      mark(absolute(from));
      mark(absolute(to));
    };
    var unlink = FS.unlink;
    FS.unlink = function (path) {
      unlink.apply(this, arguments);
      mark(absolute(path));
    };
    var truncate = FS.truncate;
    FS.truncate = function (path) {
      truncate.apply(this, arguments);
      mark(typeof path === 'string' ? absolute(path) : (path && path.path));
    };
    var ftruncate = FS.ftruncate;
    FS.ftruncate = function (fd) {
      ftruncate.apply(this, arguments);
      var stream = FS.getStream(fd);
      if (stream) mark(stream.path);
    };
  }

  function syncfs(populate) {
    return new Promise(function (resolve) {
      FS.syncfs(populate, function (err) { resolve(err || null); });
    });
  }

  // ------------------------------------------------------------ reading the directory
  // The database is opened as the page begins to load (index.html; opening
  // reads nothing): that connection is taken when it is to the same
  // database as the file system's and still open, else it is opened once
  // the module has loaded.  It is closed for another page that deletes it
  // ("Réinitialiser" in a tab while this one waits for its turn).
  var opening = null;
  function earlyDatabase() {
    var early = typeof window !== 'undefined' && window.TervalorEarly;
    if (!early || !early.db || IDBFS.DB_VERSION !== 21 || IDBFS.DB_STORE_NAME !== 'FILE_DATA') return Promise.resolve(null);
    return early.db.then(function (db) {
      if (!db || !early.db) return null;
      early.db = null;
      if (!IDBFS.dbs[dir]) IDBFS.dbs[dir] = db;
      return IDBFS.dbs[dir] === db ? db : null;
    });
  }
  function openDatabase() {
    if (!opening) {
      opening = earlyDatabase().then(function () {
        return new Promise(function (resolve) {
          IDBFS.getDB(dir, function (err, db) {
            if (err || !db) return resolve(err || new Error('IndexedDB'));
            db.onversionchange = function () {
              db.close();
              if (IDBFS.dbs[dir] === db) delete IDBFS.dbs[dir];
              opening = null;
            };
            resolve(null);
          });
        });
      });
    }
    return opening;
  }

  // Every entry of the database in one read (IDBFS reads them one at a
  // time): { keys, values } in key order, or { error }.
  function readDatabase() {
    return openDatabase().then(function (err) {
      if (err) return { error: err };
      return new Promise(function (resolve) {
        var transaction, keys, values;
        try {
          transaction = IDBFS.dbs[dir].transaction([IDBFS.DB_STORE_NAME], 'readonly');
          var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
          keys = store.getAllKeys();
          values = store.getAll();
        } catch (e) {
          return resolve({ error: e });
        }
        transaction.onabort = function () {
          resolve({ error: transaction.error || new Error('IndexedDB transaction aborted') });
        };
        transaction.oncomplete = function () { resolve({ keys: keys.result, values: values.result }); };
      });
    });
  }

  // The delivered data files the database does not hold, from the server:
  // [{ name, bytes }], or a promise that fails.
  function fetchMissing(names, read) {
    var missing = names.filter(function (name) {
      return !read.keys || read.keys.indexOf(dir + '/' + name) < 0;
    });
    return Promise.all(missing.map(function (name) {
      return fetch('data/' + name).then(function (r) {
        if (!r.ok) throw new Error('data/' + name + ': ' + r.status);
        return r.arrayBuffer();
      }).then(function (bytes) { return { name: name, bytes: new Uint8Array(bytes) }; });
    }));
  }

  // The directory, empty when mounted, filled as IDBFS fills it: in key
  // order, a directory before what it holds.  Returns an error or null.
  function fill(read) {
    var failed = null;
    for (var i = 0; i < read.keys.length && !failed; ++i) {
      IDBFS.storeLocalEntry(read.keys[i], read.values[i], function (err) { failed = err; });
    }
    return failed;
  }

  // The delivered data files missing from the directory go in: those
  // fetched ahead, then any still missing (none, unless the directory could
  // not be filled).
  function seed(names, fetched) {
    function put(files) {
      files.forEach(function (f) {
        FS.writeFile(dir + '/' + f.name, f.bytes);
        mark(dir + '/' + f.name);
      });
    }
    put(fetched);
    var missing = names.filter(function (name) {
      try { FS.lookupPath(dir + '/' + name); return false; } catch (e) { return true; }
    });
    return fetchMissing(missing, {}).then(put);
  }

  // Read ahead (api.readAhead): the database's entries, then the delivered
  // files it lacks.  Nothing goes into the file system before the module's
  // memory exists: that is prepare's part.
  var reading = null, fetching = null;

  var api = {
    dir: dir,
    // Reads the directory's files from IndexedDB and fetches the delivered
    // ones it lacks, while the module loads (once the page's turn has come).
    readAhead: function (delivered) {
      if (reading) return;
      reading = readDatabase();
      fetching = reading.then(function (read) { return fetchMissing(delivered, read); });
      fetching.catch(function () { /* reported by prepare */ });
    },
    // Mounts, fills and seeds the directory before the game runs.
    prepare: function (delivered) {
      IDBFS.reconcile = reconcile;
      FS.mkdir(dir);
      FS.mount(IDBFS, {}, dir);
      FS.chdir(dir);
      wrap();
      addRunDependency('tervalor-files');
      api.readAhead(delivered);
      reading.then(function (read) {
        filling = true;
        var err = read.error || fill(read);
        filling = false;
        if (err) {
          persistent = false;
          refused = false;
          console.warn('Tervalor: IndexedDB cannot be read; the files last as long as the page', err);
          tell();
        }
        return fetching;
      }).then(function (fetched) {
        return seed(delivered, fetched);
      }).then(function () {
        // The delivered files just copied in are stored (on a return visit
        // nothing changed: nothing to store).
        return persistent && changed ? api.sync() : true;
      }).catch(function (e) {
        console.warn('Tervalor: ' + e);
        if (Module.tervalor.failure) {
          Module.tervalor.failure('Les fichiers livrés avec le jeu (dossier data/ du site) n\'ont pas pu être ' +
                                  'chargés : le jeu ne peut pas démarrer. Vérifiez que le site a été copié en entier, ' +
                                  'puis rechargez la page.');
        }
      }).then(function () {
        removeRunDependency('tervalor-files');
      });
    },
    // Something waits to be written through (or a refusal to be tried again).
    dirty: function () {
      if (stopped || !persistent) return false;
      if (changed) return !refused || Date.now() - lastTry > 2000;
      return false;
    },
    // Writes the directory through to IndexedDB; resolves true when stored.
    sync: function () {
      if (stopped) return Promise.resolve(true);
      if (!persistent) return Promise.resolve(false);
      if (running) {
        // One at a time; a change made meanwhile needs another round.
        return running.then(function () { return api.sync(); });
      }
      var taken = forced;
      forced = {};
      changed = false;
      lastTry = Date.now();
      running = syncfs(false).then(function (err) {
        running = null;
        if (err) {
          // Nothing of this round was stored: all of it is still to do.
          for (var k in taken) forced[k] = true;
          changed = true;
          if (!refused) console.warn('Tervalor: the browser refused to store the files', err);
          refused = true;
          tell();
          return false;
        }
        if (refused) {
          refused = false;
          tell();
        }
        return true;
      });
      return running;
    },
    // Opens the database before the page's turn comes.
    open: function () { openDatabase(); },
    refused: function () { return refused; },
    persistent: function () { return persistent; },
    // Stops every write-through (before the database is deleted).
    stop: function () {
      stopped = true;
      var db = IDBFS.dbs[dir];
      if (db) {
        db.close();
        delete IDBFS.dbs[dir];
      }
      return running || Promise.resolve(true);
    },
    read: function (name) {
      try { return FS.readFile(dir + '/' + name); } catch (e) { return null; }
    },
  };
  return api;
})();
