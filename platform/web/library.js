// Emscripten library of the web page build (--js-library).
//
// fsync: the file is in memory; syncing means the write-through of the
// directory to IndexedDB (files.js), and the call returns only once the
// browser has stored it, or with EIO when it refused, so that the game's own
// handling of a file it could not write comes into play.  (Emscripten's own
// fsync of this version reports success even when the storing failed.)

mergeInto(LibraryManager.library, {
  // The error numbers files.js gives the file system's callers.
  $tervalor_errno: { ENOSPC: {{{ cDefine('ENOSPC') }}} },

  fd_sync__sig: 'ii',
  fd_sync__deps: ['$SYSCALLS', '$tervalor_errno'],
  fd_sync: function (fd) {
    try {
      SYSCALLS.getStreamFromFD(fd);
    } catch (e) {
      return {{{ cDefine('EBADF') }}};
    }
    return Asyncify.handleSleep(function (wakeUp) {
      Module.tervalor.files.sync().then(function (stored) {
        wakeUp(stored ? 0 : {{{ cDefine('EIO') }}});
      }, function () {
        wakeUp({{{ cDefine('EIO') }}});
      });
    });
  },
});
