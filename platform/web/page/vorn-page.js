// The page around the show: its setup dialog (picture size, full screen, loop, anti-aliasing,
// pausing while hidden, Start), the loading bar of the download, the show's status in
// #vorn-status as one line of JSON (for tools and tests; the viewer never sees it), messages
// over the page, taps on a touch screen, a lost WebGL context, and the end. The show itself is
// vorn.js with vorn.wasm and vorn.data; it reports through Module.vornShowStatus,
// Module.vornMessage and its exit.
// URL parameters: ?autostart starts without the button, &row=R at row R, &pause paused there
// once its frame is drawn; &size=WxH (or window), &loop, &aa and &playhidden (keep playing
// while the page is hidden) preset the choices.
(function() {
  "use strict";
  var params = new URLSearchParams(location.search);
  var $ = function(id) { return document.getElementById(id); };
  var canvas = $("canvas");
  var status = {state: "loading", row: 0, clock: 0, effect: 0, frames: 0, message: ""};
  var started = false;
  var notice = "";  // the message about lost graphics, while it shows
  // The next frame's picture, for tools and tests: window.vornNextStill() gives a promise of
  // it as a PNG data URL, taken as the frame is drawn (before the browser shows it).
  var stills = [];
  window.vornNextStill = function() { return new Promise(function(done) { stills.push(done); }); };
  // A screen a finger works (a phone, a tablet): taps instead of keys.
  var touch = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;

  function publish() {
    $("vorn-status").textContent = JSON.stringify(status);
  }

  function setState(state, message) {
    status.state = state;
    if (message !== undefined) status.message = message;
    publish();
  }

  // A message over the page; a warning goes after 8 s unless it stays until taken away.
  function say(text, error, stays) {
    var box = $("message");
    box.textContent = text;
    box.className = error ? "" : "warning";
    box.style.display = "block";
    if (!error && !stays) setTimeout(function() { if (box.textContent === text) box.style.display = "none"; }, 8000);
  }

  function fail(text) {
    say(text, true);
    setState("error", text);
    $("setup").style.display = "none";
  }

  // The show needs WebGL2 (OpenGL ES 3.0): without it there is nothing to start.
  if (!document.createElement("canvas").getContext("webgl2")) {
    fail("This browser has no WebGL2, which the show needs to draw. Try a current Chrome, Firefox, Edge or Safari.");
    return;
  }

  // The choices, from the URL first.
  var size = params.get("size");
  if (size && /^\d+x\d+$/.test(size) && !$("size").querySelector('option[value="' + size + '"]')) {
    var option = document.createElement("option");
    option.value = size;
    option.textContent = size.replace("x", " x ");
    $("size").appendChild(option);
  }
  if (size) $("size").value = size;
  if (params.has("loop")) $("loop").checked = true;
  if (params.has("aa")) $("aa").checked = true;
  if (params.has("playhidden")) $("pausehidden").checked = false;
  if (touch) $("help").textContent = "Tap the picture to pause and go on, double-tap it for full screen.";
  if (params.has("autostart")) $("fullscreen").checked = false;

  var Module = window.Module = {
    canvas: canvas,
    print: function(text) { console.log(text); },
    printErr: function(text) { console.warn(text); },
    // The file packager's progress: "Downloading data... (loaded/total)".
    setStatus: function(text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m && +m[2] > 0) {
        $("progress").value = +m[1] / +m[2];
        $("loaded").textContent = Math.round(+m[1] / 1048576) + " of " + Math.round(+m[2] / 1048576) + " MB";
      }
    },
    onRuntimeInitialized: function() {
      window.vornReadyTime = performance.now();
      $("progress").value = 1;
      $("loaded").textContent = "Ready";
      $("start").disabled = false;
      setState("ready");
      if (params.has("autostart")) start();
    },
    onAbort: function(what) { fail("The show stopped: " + what); },
    onExit: function() { ended(); },
    vornEnded: function() { ended(); },
    vornShowStatus: function(state, row, effect, frames, clock) {
      window.vornFrameTime = performance.now();  // the page's clock when the frame was drawn
      status.state = state;
      status.row = Math.round(row * 1000) / 1000;  // the row drawn
      status.clock = Math.round(clock * 1000) / 1000;  // the music clock's row as it was drawn
      status.effect = effect;
      status.frames = frames;
      publish();
      // The first frame of a paused start is kept as a still (what a link to the moment shows).
      if (state === "paused" && !window.vornStill && params.has("pause")) window.vornStill = canvas.toDataURL("image/png");
      if (stills.length) {
        var picture = canvas.toDataURL("image/png");
        stills.splice(0).forEach(function(done) { done(picture); });
      }
      if (notice && $("message").textContent === notice) $("message").style.display = "none";
      notice = "";
    },
    vornMessage: function(text, error) {
      if (error) fail(text);
      else say(text, false);
    }
  };

  // The show is over (the end of the music, Escape, or a report that ended it).
  function ended() {
    if (document.fullscreenElement) document.exitFullscreen().catch(function() {});
    if (status.state === "error" || status.state === "ended") return;
    setState("ended");
    canvas.style.display = "none";
    $("ended").style.display = "block";
  }

  // The run's options from the choices: the page is the show's setup dialog.
  function options() {
    var args = ["--no-dialog", "--windowed", "--mode", canvas.width + "x" + canvas.height];
    if ($("aa").checked) args.push("--aa");
    if ($("loop").checked) args.push("--loop");
    var row = params.get("row");
    if (row !== null && /^\d+(\.\d+)?$/.test(row)) args.push("--start-row", row);
    if (params.has("pause")) args.push("--paused");
    return args;
  }

  function start() {
    if (started) return;
    started = true;
    // Sound starts only from the viewer's click (the Start button), where a browser asks it.
    try {
      Module.vornAudioContext = new AudioContext();
      if (Module.vornAudioContext.state === "suspended") Module.vornAudioContext.resume().catch(function() {});
    } catch (e) {
      Module.vornAudioContext = null;
    }
    Module.vornAntialias = $("aa").checked;
    Module.vornPauseWhenHidden = $("pausehidden").checked;
    var choice = $("size").value;
    var fullscreen = $("fullscreen").checked;
    var ratio = window.devicePixelRatio || 1;
    var width, height, shownWidth, shownHeight;
    if (choice === "window") {
      shownWidth = fullscreen ? screen.width : window.innerWidth;
      shownHeight = fullscreen ? screen.height : window.innerHeight;
      width = shownWidth * ratio;
      height = shownHeight * ratio;
    } else {
      var wh = choice.split("x");
      width = +wh[0];
      height = +wh[1];
      shownWidth = width / ratio;
      shownHeight = height / ratio;
    }
    // The show draws pictures from 640x360 to 1920x1080 (its display modes); a larger window
    // shows the picture scaled up.
    var scale = Math.min(1, 1920 / width, 1080 / height);
    scale = Math.max(scale, 640 / width, 360 / height);
    canvas.width = Math.round(width * scale);
    canvas.height = Math.round(height * scale);
    canvas.style.width = Math.round(shownWidth) + "px";
    canvas.style.height = Math.round(shownHeight) + "px";
    canvas.style.maxWidth = "100vw";
    canvas.style.maxHeight = "100vh";
    canvas.style.objectFit = "contain";
    canvas.style.display = "block";
    $("setup").style.display = "none";
    if (fullscreen && $("stage").requestFullscreen) $("stage").requestFullscreen().catch(function() {});
    canvas.focus();
    setState("loading");
    Module.callMain(options());
  }

  function playing() { return started && status.state !== "ended" && status.state !== "error"; }

  // A key as the show reads it, pressed and let go.
  function press(code) {
    window.dispatchEvent(new KeyboardEvent("keydown", {code: code, key: code === "Space" ? " " : code}));
    window.dispatchEvent(new KeyboardEvent("keyup", {code: code, key: code === "Space" ? " " : code}));
  }

  // Leaving full screen with Escape, or the browser's own way out, stops the show as Escape
  // does (the browser keeps that Escape from the page); a double tap's way out, or any on a
  // touch screen, does not.
  var leavingByTap = false;
  document.addEventListener("fullscreenchange", function() {
    if (document.fullscreenElement) return;
    if (!leavingByTap && !touch && playing())
      window.dispatchEvent(new KeyboardEvent("keydown", {code: "Escape", key: "Escape"}));
    leavingByTap = false;
  });

  // Taps on the picture: one pauses and goes on (as Space), two in quick succession switch full
  // screen (the single tap's pause waits to see whether a second tap follows). Taps are timed
  // when they happened, not when a page busy drawing got to them.
  var DOUBLE_TAP_MS = 300;
  var lastTap = -Infinity, tapTimer = 0;
  $("stage").addEventListener("touchend", function(e) {
    if (!playing() || e.touches.length > 0) return;
    e.preventDefault();  // no emulated mouse clicks, no zoom
    var now = e.timeStamp;
    if (tapTimer && now - lastTap < DOUBLE_TAP_MS) {
      clearTimeout(tapTimer);
      tapTimer = 0;
      lastTap = -Infinity;
      if (document.fullscreenElement) {
        leavingByTap = true;
        document.exitFullscreen().catch(function() { leavingByTap = false; });
      } else if ($("stage").requestFullscreen) {
        $("stage").requestFullscreen().catch(function() {});
      }
      return;
    }
    lastTap = now;
    tapTimer = setTimeout(function() {
      tapTimer = 0;
      press("Space");
    }, DOUBLE_TAP_MS);
  }, {passive: false});

  // The browser can take the GPU away (a reset, memory running short) and give it back: the
  // show pauses with its music meanwhile, makes again what the GPU held, and goes on from the
  // same row (its next frame's status says so).
  canvas.addEventListener("webglcontextlost", function() {
    if (!playing()) return;
    notice = "The browser took the graphics away: the show waits for them to come back.";
    say(notice, false, true);
    setState("lost");
  });
  canvas.addEventListener("webglcontextrestored", function() {
    if (!notice) return;
    notice = "The graphics are back: the show makes its pictures again.";
    say(notice, false, true);
  });

  $("start").addEventListener("click", start);
  $("again").addEventListener("click", function() {
    var again = new URLSearchParams(location.search);
    again.delete("row");
    again.delete("pause");
    location.search = again.toString();
  });

  // What cannot be fetched or started (a file missing on the server, say) ends up here.
  window.addEventListener("error", function(e) {
    if (status.state !== "error") fail("The show could not go on: " + (e.message || "an error in the page"));
  });

  publish();
  var script = document.createElement("script");
  script.src = "vorn.js";
  script.onerror = function() { fail("vorn.js could not be loaded from the server."); };
  document.body.appendChild(script);
})();
