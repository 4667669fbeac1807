// The page around the show: its setup dialog (picture size, full screen, loop, anti-aliasing,
// Start), the loading bar of the download, the show's status in #vorn-status as one line of
// JSON, messages over the page, and the end. The show itself is vorn.js with vorn.wasm and
// vorn.data; it reports through Module.vornShowStatus, Module.vornMessage and its exit.
// URL parameters: ?autostart starts without the button, &row=R at row R, &pause paused there
// once its frame is drawn; &size=WxH (or window), &loop and &aa preset the choices.
(function() {
  "use strict";
  var params = new URLSearchParams(location.search);
  var $ = function(id) { return document.getElementById(id); };
  var canvas = $("canvas");
  var status = {state: "loading", row: 0, effect: 0, frames: 0, message: ""};
  var started = false;

  function publish() {
    $("vorn-status").textContent = JSON.stringify(status);
  }

  function setState(state, message) {
    status.state = state;
    if (message !== undefined) status.message = message;
    publish();
  }

  function say(text, error) {
    var box = $("message");
    box.textContent = text;
    box.className = error ? "" : "warning";
    box.style.display = "block";
    if (!error) setTimeout(function() { if (box.textContent === text) box.style.display = "none"; }, 8000);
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
    vornShowStatus: function(state, row, effect, frames) {
      window.vornFrameTime = performance.now();  // the page's clock when the frame was drawn
      status.state = state;
      status.row = Math.round(row * 1000) / 1000;
      status.effect = effect;
      status.frames = frames;
      publish();
      // The first frame of a paused start is kept as a still (what a link to the moment shows).
      if (state === "paused" && !window.vornStill && params.has("pause")) window.vornStill = canvas.toDataURL("image/png");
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

  // Leaving full screen (Escape, or the browser's own way out) stops the show, as Escape does.
  document.addEventListener("fullscreenchange", function() {
    if (!document.fullscreenElement && started && status.state !== "ended" && status.state !== "error")
      window.dispatchEvent(new KeyboardEvent("keydown", {code: "Escape", key: "Escape"}));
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
