// The page's side of the game, run before the game starts (linked with --pre-js): the player's
// data folder in IndexedDB, saving when the page is hidden or closed, the page's test script
// (?script=URL) and the test hook window.qmTest.
(function () {
  var params = new URLSearchParams(typeof location != "undefined" ? location.search : "");
  Module["arguments"] = Module["arguments"] || [];
  Module["preRun"] = [].concat(Module["preRun"] || []);

  // ---- the player's data: a folder of the in-memory file system kept in IndexedDB ----------
  var kDataDir = "/qm-data";
  var syncing = false, again = false;
  // Copies the folder to IndexedDB in the background; a call during a copy asks for one more.
  Module["qmSyncStorage"] = function () {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn("storage: saving to IndexedDB failed (" + err + "); progress is kept until the page closes");
      if (again) {
        again = false;
        Module["qmSyncStorage"]();
      }
    });
  };
  // Hidden or closing: what the game has not saved yet is written now and the copy starts at
  // once, even beside one already running (which may have started before the newest write).
  function saveNow() {
    if (!Module["calledRun"] || !Module["_qm_web_flush"]) return;
    Module["_qm_web_flush"]();
    FS.syncfs(false, function (err) {
      if (err) console.warn("storage: saving to IndexedDB failed (" + err + ")");
    });
  }
  if (typeof document != "undefined") {
    document.addEventListener("visibilitychange", function () {
      if (document.visibilityState === "hidden") saveNow();
    });
    window.addEventListener("pagehide", saveNow);
  }

  Module["preRun"].push(function () {
    FS.mkdir(kDataDir);
    FS.mount(IDBFS, {}, kDataDir);
    addRunDependency("qm-storage");
    FS.syncfs(true, function (err) {
      if (err) console.warn("storage: IndexedDB cannot be read (" + err + "); progress lasts this visit only");
      removeRunDependency("qm-storage");
    });

    // ---- the page's test script: a file on this page's own server, run by the game's runner
    var script = params.get("script");
    if (!script) return;
    var url = null;
    try {
      url = new URL(script, location.href);
    } catch (e) {}
    if (!url || url.origin !== location.origin) {
      console.error("script FAILED: " + script + " is not on this page's server");
      return;
    }
    Module["qmScriptUrl"] = script;
    addRunDependency("qm-script");
    fetch(url.href)
      .then(function (r) {
        if (!r.ok) throw new Error("HTTP " + r.status);
        return r.text();
      })
      .then(function (text) {
        // Kept under the address's own path, so that a failure names the script it was.
        var local = decodeURIComponent(url.pathname);
        FS.mkdirTree(local.substring(0, local.lastIndexOf("/")) || "/");
        FS.writeFile(local, text);
        Module["arguments"].push("--script", local);
      })
      .catch(function (e) {
        console.error("script FAILED: cannot load " + script + ": " + e.message);
      })
      .finally(function () {
        removeRunDependency("qm-script");
      });
  });

  // ---- sound: the browser lets it start only in answer to a gesture that counts as one. The
  // runtime's own unlock listens once for touchstart, which Chromium does not count, so a
  // finger's first tap would leave the game silent; the end of a touch, a click or a key
  // resumes it, until it runs.
  var stopUnlocking = null;
  if (typeof document != "undefined") {
    var unlockEvents = ["touchend", "pointerup", "click", "mousedown", "keydown"];
    stopUnlocking = function () {
      unlockEvents.forEach(function (type) {
        document.removeEventListener(type, unlockAudio, true);
      });
    };
    var unlockAudio = function () {
      var ctx = audioContext();
      if (!ctx) return;  // no sound opened yet: a later gesture tries again
      if (ctx.state === "running") unlocked(ctx);
      else if (ctx.state === "suspended")
        ctx.resume().then(function () {
          if (ctx.state === "running") unlocked(ctx);
        }, function () {});
    };
    unlockEvents.forEach(function (type) {
      document.addEventListener(type, unlockAudio, true);
    });
  }
  function audioContext() {
    var sdl = Module["SDL2"];
    return sdl && sdl.audioContext;
  }
  // While nothing is audible the game asks for quiet: the output is suspended, as the mixer
  // would otherwise fill its buffers with silence on the page's thread all the time. Only once
  // a gesture has let the sound start; before that the browser holds it anyway. Whatever
  // resumes the context meanwhile (the runtime's own unlock on a later gesture), it is
  // suspended again while the quiet lasts.
  var quiet = false, audioUnlocked = false;
  function unlocked(ctx) {
    if (audioUnlocked) return;
    audioUnlocked = true;
    if (stopUnlocking) stopUnlocking();
    ctx.addEventListener("statechange", function () {
      if (quiet && ctx.state === "running") ctx.suspend().catch(function () {});
    });
    if (quiet) ctx.suspend().catch(function () {});
  }
  Module["qmAudioQuiet"] = function (on) {
    quiet = on;
    var ctx = audioContext();
    if (!ctx || !audioUnlocked) return;
    (on ? ctx.suspend() : ctx.resume()).catch(function () {});
  };

  // ---- the first picture: the page's own loading view gives way to the game's -------------
  Module["qmFirstPaint"] = function () {
    if (typeof performance != "undefined" && performance.mark) performance.mark("qm-first-paint");
    if (Module["qmHideSplash"]) Module["qmHideSplash"]();
  };

  // ---- the test hook: reads the game, changes nothing ---------------------------------------
  if (typeof window != "undefined") {
    window.qmTest = {
      // The node at path: {active, text, image, x, y, w, h, children} in the page's CSS pixels,
      // or null.
      node: function (path) {
        if (!Module["calledRun"]) return null;
        var found = JSON.parse(ccall("qm_test_node", "string", ["string"], [String(path)]));
        if (!found) return null;
        var box = Module["canvas"].getBoundingClientRect();
        found.x += box.left;
        found.y += box.top;
        return found;
      },
      frames: function () {
        return Module["calledRun"] ? JSON.parse(ccall("qm_web_frames", "string", [], [])) : null;
      },
      resetFrames: function () {
        if (Module["calledRun"]) ccall("qm_web_reset_frames", null, [], []);
      },
      audioState: function () {
        var sdl = Module["SDL2"];
        return sdl && sdl.audioContext ? sdl.audioContext.state : "none";
      }
    };
  }
})();
