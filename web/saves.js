// The game's saves live in the browser's IndexedDB: /saves is read in before the game starts and
// written back after every change, so the best height survives a reload.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/saves');
  FS.mount(IDBFS, {}, '/saves');
  Module['vsSavesReady'] = false;
  addRunDependency('vs-saves');
  FS.syncfs(true, function (err) {
    if (err) console.warn('saves: cannot read the stored saves: ' + err);
    Module['vsSavesReady'] = true;
    removeRunDependency('vs-saves');
  });
});

// One write-back at a time; a change made meanwhile is written by one more pass after it. A pass
// starts just after the game's frame (a lost run writes several files in one frame: one pass
// takes them all, and its walk of the folder stays out of that frame).
Module['vsSyncSaves'] = (function () {
  var busy = false, again = false, soon = false;
  function run() {
    busy = true;
    again = false;
    Module['vsSavesSyncing'] = true;
    FS.syncfs(false, function (err) {
      if (err) console.warn('saves: cannot store the saves: ' + err);
      busy = false;
      if (again) run();
      else Module['vsSavesSyncing'] = false;
    });
  }
  return function () {
    Module['vsSavesSyncing'] = true;
    if (busy) again = true;
    else if (!soon) {
      soon = true;
      setTimeout(function () { soon = false; run(); }, 0);
    }
  };
})();
