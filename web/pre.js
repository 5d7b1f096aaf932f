// Runs inside the game's module before main: keeps the records folder in the
// browser's IndexedDB and lets the page copy it back after each save.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  // main opens the records only once the stored copy has been read back.
  addRunDependency('swiperun-records');
  FS.syncfs(true, function (error) {
    if (error) console.warn('swiperun: the saved records could not be read back: ' + error);
    removeRunDependency('swiperun-records');
  });
});

// Called by the game after a save wrote; one copy runs at a time, and a save
// made meanwhile is copied right after it.
Module['swiperunSaves'] = 0;
Module['swiperunPersist'] = (function () {
  var busy = false;
  var again = false;
  function copy() {
    busy = true;
    FS.syncfs(false, function (error) {
      busy = false;
      if (error) console.warn('swiperun: the records could not be stored: ' + error);
      else Module['swiperunSaves']++;
      if (again) {
        again = false;
        copy();
      }
    });
  }
  return function () {
    if (busy) again = true;
    else copy();
  };
})();
