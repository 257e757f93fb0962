// The page side of the browser build, run inside the game's module before main(): the files a test
// driver hands over, the stored folder in the browser's storage (IndexedDB), and the page's notices.

(function () {
  var notice = typeof document !== 'undefined' ? document.getElementById('notice') : null;
  function showNotice(text, seconds) {
    if (!notice) return;
    notice.textContent = text;
    notice.style.display = 'block';
    if (seconds) setTimeout(function () { notice.style.display = 'none'; }, seconds * 1000);
  }

  // Storage that is full or refused: the game plays on with the values in memory; said once.
  var storageWarned = false;
  function storageProblem(err) {
    if (storageWarned) return;
    storageWarned = true;
    var why = err && (err.name || err.message) ? (err.name || err.message) : String(err);
    console.warn('cityrun: the browser\'s storage cannot keep the game\'s progress (' + why +
                 '); playing on with it kept in memory until the page closes');
    showNotice('Progress cannot be saved in this browser (' + why + '). You can play on; it is kept until ' +
               'the page closes.', 12);
  }

  // Copies of /data to IndexedDB, one at a time; a request during a copy runs once after it.
  var syncing = false, again = false, storageOk = true;
  function persist() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) storageProblem(err);
      if (again) { again = false; persist(); }
      else if (typeof window !== 'undefined') window.cityrunPersisted = (window.cityrunPersisted || 0) + 1;
    });
  }
  Module['cityrunPersist'] = persist;

  Module['cityrunEnded'] = function () {
    var canvas = document.getElementById('canvas');
    if (canvas) canvas.style.display = 'none';
    Module['setStatus']('You left City Run. Reload the page to play again.');
    console.log('cityrun: the game has ended');
  };

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    // Files a test driver hands over before the page loads (scripts to run), by path.
    var files = (typeof window !== 'undefined' && window.cityrunTestFiles) || {};
    Object.keys(files).forEach(function (path) {
      var parts = path.split('/').filter(Boolean), at = '';
      for (var i = 0; i + 1 < parts.length; ++i) {
        at += '/' + parts[i];
        try { FS.mkdir(at); } catch (e) { /* there already */ }
      }
      FS.writeFile(path, files[path]);
    });

    // The preferences live under /data (XDG_DATA_HOME), kept in IndexedDB between visits.
    ENV['XDG_DATA_HOME'] = '/data';
    ENV['XDG_CONFIG_HOME'] = '/data/config';
    FS.mkdir('/data');
    try {
      FS.mount(IDBFS, {}, '/data');
    } catch (e) {
      storageOk = false;
      storageProblem(e);
      return;
    }
    addRunDependency('cityrun-storage');
    var done = false;
    function ready(err) {
      if (done) return;
      done = true;
      if (err) storageProblem(err);
      removeRunDependency('cityrun-storage');
    }
    try {
      FS.syncfs(true, ready);
    } catch (e) {
      ready(e);
    }
  });
})();
