// Runs inside the game's module before main. The records folder /save (the
// save, the replays and the ghost beside it) lives in the page's memory; it
// is read back from the browser's IndexedDB before main opens it and copied
// there after each file the game writes into it. Where the browser keeps
// nothing (no IndexedDB, site data blocked, a refusal, a full disk) the game
// still starts, keeps the records in memory for the session, and the player
// is told once on screen why they will not last.
//
// The database has the layout emscripten's IDBFS gives it (one entry per
// path: timestamp, mode, contents), so records stored by earlier builds of
// the page are read back, and an earlier build still reads these. IDBFS
// itself is not used: its errors go unreported and some of them leave its
// callback uncalled, which hung the page before its first frame.
(function () {
  var kFolder = '/save';
  var kDatabase = '/save';
  var kVersion = 21;
  var kStore = 'FILE_DATA';
  // A storage that does not answer at all must not keep the game from starting.
  var kWaitMs = 10000;

  var database = null;  // set once the stored records were read back
  var told = false;

  function errorName(error) {
    return (error && error.name) || String(error);
  }

  // What the player reads after "Records cannot be kept in this browser: ".
  function reasonFor(error) {
    switch (error && error.name) {
      case 'QuotaExceededError': return 'its storage is full';
      case 'VersionError': return 'its storage holds them for a newer version of the game';
      case 'TimeoutError': return 'its storage does not answer';
      case 'SecurityError':
      case 'InvalidStateError':
      case 'NotAllowedError':
        return 'its storage is turned off (private mode or blocked site data)';
      default: return 'its storage refused them';
    }
  }

  function notKept(error) {
    var reason = reasonFor(error);
    console.warn('swiperun: records cannot be kept in this browser: ' + reason + ' (' + errorName(error) + ')');
    if (told) return;
    told = true;
    var text = 'Records cannot be kept in this browser: ' + reason + '. They last until the page is closed.';
    Module['swiperunRecordsNotKept'] = text;
    if (Module['swiperunNotice']) Module['swiperunNotice'](text);
  }

  // `done` runs once, whatever the browser calls back and however often.
  function once(done) {
    var called = false;
    return function (error, value) {
      if (called) return false;
      called = true;
      done(error, value);
      return true;
    };
  }

  function openDatabase(done) {
    var factory = null;
    try {
      factory = typeof indexedDB != 'undefined' ? indexedDB : null;
    } catch (e) {
      return done(e);  // reading it at all is refused where site data is blocked
    }
    if (!factory) return done(new DOMException('no IndexedDB', 'SecurityError'));
    var request;
    try {
      request = factory.open(kDatabase, kVersion);
    } catch (e) {
      return done(e);
    }
    request.onupgradeneeded = function () {
      var db = request.result;
      var store = db.objectStoreNames.contains(kStore) ? request.transaction.objectStore(kStore)
                                                       : db.createObjectStore(kStore);
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    request.onsuccess = function () { done(null, request.result); };
    request.onerror = function (e) {
      if (e && e.preventDefault) e.preventDefault();
      done(request.error || new DOMException('the database did not open', 'UnknownError'));
    };
  }

  // Every stored entry, read in one transaction.
  function readBack(db, done) {
    var entries = [];
    var transaction;
    try {
      transaction = db.transaction([kStore], 'readonly');
      var cursor = transaction.objectStore(kStore).openCursor();
      cursor.onsuccess = function () {
        var at = cursor.result;
        if (!at) return;
        entries.push({ path: String(at.primaryKey), entry: at.value });
        at.continue();
      };
    } catch (e) {
      return done(e);
    }
    transaction.onabort = function () { done(transaction.error || new DOMException('reading stopped', 'UnknownError')); };
    transaction.oncomplete = function () { done(null, entries); };
  }

  // The entries into the folder; a path outside it is left alone.
  function restore(entries) {
    // Folders before the files in them.
    entries.sort(function (a, b) { return a.path < b.path ? -1 : a.path > b.path ? 1 : 0; });
    entries.forEach(function (e) {
      if (e.path.indexOf(kFolder + '/') !== 0 || !e.entry) return;
      var mode = e.entry['mode'];
      if (FS.isDir(mode)) FS.mkdirTree(e.path);
      else if (FS.isFile(mode)) FS.writeFile(e.path, new Uint8Array(e.entry['contents'] || []));
      else return;
      var time = e.entry['timestamp'] instanceof Date ? e.entry['timestamp'].getTime() : Date.now();
      FS.utime(e.path, time, time);
    });
  }

  // The folder as it is now, in the stored layout.
  function snapshot() {
    var entries = [];
    var pending = [kFolder];
    while (pending.length) {
      var folder = pending.pop();
      FS.readdir(folder).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = folder + '/' + name;
        var stat = FS.stat(path);
        var entry = { 'timestamp': stat.mtime, 'mode': stat.mode };
        if (FS.isDir(stat.mode)) pending.push(path);
        else if (FS.isFile(stat.mode)) entry['contents'] = FS.readFile(path);
        else return;
        entries.push({ path: path, entry: entry });
      });
    }
    return entries;
  }

  // Replaces what is stored with the folder in one transaction: either all
  // of it is kept or, on a failure, what was there before.
  function store(done) {
    done = once(done);
    var transaction;
    try {
      var entries = snapshot();
      transaction = database.transaction([kStore], 'readwrite');
      var objects = transaction.objectStore(kStore);
      objects.clear();
      entries.forEach(function (e) { objects.put(e.entry, e.path); });
    } catch (e) {
      try {
        if (transaction) transaction.abort();
      } catch (ignored) {}
      return done(e);
    }
    transaction.oncomplete = function () { done(null); };
    transaction.onabort = function () { done(transaction.error || new DOMException('writing stopped', 'UnknownError')); };
  }

  // The game writes each file of the folder whole beside the old one and
  // renames it over, so a rename into the folder is a file to keep. Copied
  // once the frame that wrote is over: its other files come along.
  function watchRenames() {
    var rename = FS.rename;
    var due = false;
    FS.rename = function (from, to) {
      rename.call(FS, from, to);
      if (due || String(to).indexOf(kFolder + '/') !== 0) return;
      due = true;
      setTimeout(function () {
        due = false;
        Module['swiperunPersist']();
      }, 0);
    };
  }

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    FS.mkdir(kFolder);
    watchRenames();
    // main opens the records only once the stored copy has been read back,
    // or it is known that nothing can be.
    addRunDependency('swiperun-records');
    var started = false;
    var settle = function (error) {
      started = true;
      clearTimeout(timer);
      if (error) notKept(error);
      removeRunDependency('swiperun-records');
    };
    var timer = setTimeout(function () { settle(new DOMException('no answer', 'TimeoutError')); }, kWaitMs);
    openDatabase(once(function (error, db) {
      if (started) {
        if (db) db.close();
      } else if (error) {
        settle(error);
      } else {
        readBack(db, once(function (readError, entries) {
          // The game started without them: they are never written over.
          if (started) return db.close();
          try {
            if (!readError) restore(entries);
          } catch (e) {
            readError = e;
          }
          // Records that could not be read are never written over either.
          if (readError) db.close();
          else database = db;
          settle(readError);
        }));
      }
    }));
  });

  // Called after a file was written into the folder; one copy runs at a
  // time, and a file written meanwhile is copied right after it.
  Module['swiperunSaves'] = 0;
  Module['swiperunPersist'] = (function () {
    var busy = false;
    var again = false;
    function copy() {
      busy = true;
      store(function (error) {
        busy = false;
        if (error) notKept(error);
        else Module['swiperunSaves']++;
        if (again) {
          again = false;
          copy();
        }
      });
    }
    return function () {
      if (!database) return;  // the records stay in memory
      if (busy) again = true;
      else copy();
    };
  })();
})();
