// The web page's checks, one table run in each browser engine (tests/web/drivers.js: Chromium,
// Firefox, WebKit), against what scripts/test-web serves from 127.0.0.1:
//   web/      the page as scripts/web built it
//   missing/  the same page without its packaged data (vorn.data)
//   refs/     the native es3 profile's frame of each moment (refs/<row>/frame000000.png), the
//             music (music.mp3), its first seconds as the desktop decodes them (music.raw) and
//             the desktop's length of it (music.json: {frames, rate})
// Each check prints PASS, FAIL or SKIP with the engine and what it measured; the exit status is 1
// when any failed.
// Usage: node tests/web/page.js BASE_URL MOMENTS_JSON [ENGINE,...]
//   MOMENTS_JSON: [{effect, row, tolerance: {ENGINE: mean difference allowed, ...}}, ...]
// VORN_WEB_STILLS=DIR keeps the page's still of each moment there (<engine>-row<R>.png);
// VORN_WEB_SHOT=FILE a picture of the page ready to start, in Chromium.
"use strict";
const fs = require("fs");
const drivers = require("./drivers");
const viewer = require("./viewer");
const {sleep, status, waitFor} = drivers;

const base = process.argv[2].replace(/\/$/, "");
const moments = JSON.parse(process.argv[3]);
const engines = (process.argv[4] || drivers.engines.join(",")).split(",");
const started = Date.now();
let failed = 0;

// The mean difference of a colour channel, in 1/255 steps, between the page's still and a PNG.
function meanDifference(driver, url) {
  return driver.evaluate(async (reference) => {
    const load = (src) => new Promise((done, fail) => {
      const image = new Image();
      image.onload = () => done(image);
      image.onerror = () => fail(new Error("cannot load " + src));
      image.src = src;
    });
    const pixels = (image) => {
      const canvas = document.createElement("canvas");
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext("2d", {willReadFrequently: true});
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, image.width, image.height).data;
    };
    const a = await load(window.vornStill), b = await load(reference);
    if (a.width !== b.width || a.height !== b.height) return 255;
    const pa = pixels(a), pb = pixels(b);
    let sum = 0;
    for (let i = 0; i < pa.length; i += 4)
      for (let c = 0; c < 3; c++) sum += Math.abs(pa[i + c] - pb[i + c]);
    return sum / (pa.length / 4 * 3);
  }, url);
}

// The console's WebGL lines, each once with its count.
function webglLines(lines) {
  const counts = new Map();
  for (const line of lines.filter((l) => /WebGL|GL_[A-Z_]+/.test(l))) counts.set(line, (counts.get(line) || 0) + 1);
  return [...counts].map(([line, n]) => (n > 1 ? n + "x " : "") + line);
}

const all = drivers.engines;
const noConsole = "classic WebDriver reports no console messages or page errors, and MiniBrowser under " +
                  "automation prints none (its --enable-write-console-messages-to-stdout writes nothing then)";

// The table: each row runs in the engines it names, in this order, with t = {engine, driver,
// check(name, ok, detail), skip(name, why)}; a row that throws fails under its name. skip names
// the engines where the row cannot run, and why; fresh gives the row a browser of its own,
// started with those options.
const checks = [
  {name: "WebGL2", engines: all, async run(t) {
    await t.driver.goto(base + "/web/index.html");
    const gl = await t.driver.evaluate(() => {
      const gl = document.createElement("canvas").getContext("webgl2");
      const info = gl && gl.getExtension("WEBGL_debug_renderer_info");
      return gl && {renderer: gl.getParameter(gl.RENDERER),
                    unmasked: info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : null};
    });
    const renderer = gl ? gl.unmasked || gl.renderer : "no WebGL2";
    if (t.engine === "chromium") t.check("WebGL2 on SwiftShader", /SwiftShader/.test(renderer), renderer);
    else t.check("WebGL2", !!gl, gl ? renderer + (gl.unmasked ? " (" + gl.renderer + ")" : "") : renderer);
  }},

  {name: "the page loads its data and is ready", engines: all, async run(t) {
    const ready = await waitFor(t.driver, (s) => s.state === "ready", 120);
    t.check("the page loads its data and is ready", ready.state === "ready", JSON.stringify(ready));
    if (t.engine === "chromium" && process.env.VORN_WEB_SHOT) await t.driver.screenshot(process.env.VORN_WEB_SHOT);
  }},

  // The browser's decoder against the desktop's: the offset of the first second (an offset of
  // n samples means the browser's sample i + n is the desktop's sample i), what is left of the
  // difference there, and the whole length.
  {name: "the browser decodes the music to the desktop's samples", engines: all, async run(t) {
    const d = await t.driver.evaluate(async () => {
      const mp3 = await (await fetch("../refs/music.mp3")).arrayBuffer();
      const raw = new Int16Array(await (await fetch("../refs/music.raw")).arrayBuffer());
      const desktop = await (await fetch("../refs/music.json")).json();
      const buffer = await new OfflineAudioContext(2, 1, desktop.rate).decodeAudioData(mp3);
      const left = buffer.getChannelData(0);
      const start = 44100, count = 44100;
      let best = 0, bestError = Infinity, energy = 0;
      for (let i = 0; i < count; i++) energy += (raw[2 * (start + i)] / 32768) ** 2;
      for (let lag = -4000; lag <= 4000; lag++) {
        let error = 0;
        for (let i = 0; i < count; i += 4) error += (left[start + i + lag] - raw[2 * (start + i)] / 32768) ** 2;
        if (error < bestError) bestError = error, best = lag;
      }
      return {lag: best, residual: bestError * 4 / energy, rate: buffer.sampleRate, length: buffer.length,
              desktopLength: desktop.frames};
    });
    t.check("the browser decodes the music to the desktop's samples",
            d.lag === 0 && d.residual < 1e-6 && d.length === d.desktopLength,
            "offset " + d.lag + " samples, residual " + d.residual.toExponential(2) + ", " + d.length +
            " samples at " + d.rate + " Hz (the desktop: " + d.desktopLength + ")");
  }},

  // One moment of each effect, paused at its row, against the native es3 frame of that moment.
  {name: "the moments of the effects match the native frames", engines: all, async run(t) {
    for (const m of moments) {
      await t.driver.goto(base + "/web/index.html?autostart&size=640x360&pause&row=" + m.row);
      const s = await waitFor(t.driver, (s) => s.state === "paused" && s.frames > 0, 180);
      const still = await t.driver.evaluate(() => !!window.vornStill);
      if (!(s.state === "paused" && Math.abs(s.row - m.row) < 0.01 && s.effect === m.effect && still)) {
        t.check("effect " + m.effect + " paused at row " + m.row, false, JSON.stringify(s));
        continue;
      }
      const mean = await meanDifference(t.driver, base + "/refs/" + m.row + "/frame000000.png");
      if (process.env.VORN_WEB_STILLS) {
        const png = await t.driver.evaluate(() => window.vornStill.replace(/^data:image\/png;base64,/, ""));
        fs.writeFileSync(process.env.VORN_WEB_STILLS + "/" + t.engine + "-row" + m.row + ".png", Buffer.from(png, "base64"));
      }
      const tolerance = m.tolerance[t.engine];
      t.check("effect " + m.effect + " at row " + m.row + " matches the native frame", mean <= tolerance,
              "mean difference " + mean.toFixed(2) + "/255 (at most " + tolerance + ")");
    }
  }},

  // The music clock: 23.2 rows a second of the page's clock while playing, still while paused;
  // then Escape.
  {name: "the clock", engines: all, async run(t) {
    const driver = t.driver;
    await driver.goto(base + "/web/index.html?autostart&size=640x360&row=500");
    const playing = await waitFor(driver, (s) => s.state === "playing" && s.frames > 2, 180);
    if (playing.state !== "playing") {
      t.check("the show plays from row 500", false, JSON.stringify(playing));
      return;
    }
    // The row of the last frame drawn, the page's clock when it was drawn, and the audio
    // context's clock of what is heard now.
    const sample = () => driver.evaluate(() => {
      const audio = window.Module.vornAudioContext;
      return [window.vornFrameTime / 1000, JSON.parse(document.getElementById("vorn-status").textContent).row,
              audio ? audio.getOutputTimestamp().contextTime : 0];
    });
    const [t0, r0, a0] = await sample();
    await sleep(8000);
    const [t1, r1, a1] = await sample();
    const expected = (t1 - t0) * 23.2;
    // Which clock ran: the music's (an audio context running) or, without sound, the page's.
    const audio = await driver.evaluate(() => window.Module.vornAudioContext ? window.Module.vornAudioContext.state : "none");
    t.check("playing, the row advances 23.2 a second", Math.abs(r1 - r0 - expected) <= 2,
            (r1 - r0).toFixed(1) + " rows in " + (t1 - t0).toFixed(2) + " s (" + expected.toFixed(1) +
            " expected; audio context " + audio + (audio === "running" ? ", its clock " + (a1 - a0).toFixed(2) + " s" : "") + ")");
    await driver.press("Space");
    const paused = await waitFor(driver, (s) => s.state === "paused", 30);
    await sleep(500);
    const [, p0] = await sample();
    await sleep(2500);
    const [, p1] = await sample();
    const still = await status(driver);
    t.check("Space pauses and the row stands still", paused.state === "paused" && still.state === "paused" && p1 === p0,
            "row " + p0 + " then " + p1 + " (" + still.state + ")");
    await driver.press("Escape");
    const ended = await waitFor(driver, (s) => s.state === "ended", 60);
    const again = await driver.evaluate(() => {
      const button = document.getElementById("again");
      return !!button && button.getClientRects().length > 0 && getComputedStyle(button).visibility !== "hidden";
    });
    t.check("Escape ends the show and the page offers to watch again", ended.state === "ended" && again,
            ended.state + (again ? ", Watch again shown" : ", no Watch again"));
  }},

  // A data file missing on the server is named in an error, not a hang.
  {name: "a missing data file is reported by name", engines: all, async run(t) {
    await t.driver.goto(base + "/missing/index.html?autostart");
    const missing = await waitFor(t.driver, (s) => s.state === "error", 60);
    t.check("a missing data file is reported by name", missing.state === "error" && /vorn\.data/.test(missing.message),
            missing.message);
  }},

  // Over the run so far (every effect's moment, the show playing, the missing file).
  {name: "no error escaped the page", engines: all, skip: {webkit: noConsole}, async run(t) {
    const errors = t.driver.console().filter((l) => /^pageerror: /.test(l) && !/vorn\.data/.test(l));
    t.check("no error escaped the page", errors.length === 0, errors.join("; "));
  }},
  {name: "no WebGL warning or error in the console", engines: all, skip: {webkit: noConsole}, async run(t) {
    const lines = webglLines(t.driver.console());
    t.check("no WebGL warning or error in the console", lines.length === 0,
            lines.length ? lines.length + " lines:\n    " + lines.join("\n    ") : "none over every effect");
  }},

  // What a viewer's browser does to the page: these take puppeteer's browser.
  {name: "a lost context", engines: ["chromium"], run: (t) => viewer.lostContext(t.driver.browser, base, t.check)},
  {name: "a hidden tab", engines: ["chromium"], run: (t) => viewer.hiddenTab(t.driver.browser, base, t.check)},
  {name: "a touch screen", engines: ["chromium"], run: (t) => viewer.touchScreen(t.driver.browser, base, t.check)},

  // A browser without WebGL2 says so.
  {name: "a browser without WebGL2 is told so", engines: all, fresh: {webgl2: false}, async run(t) {
    await t.driver.goto(base + "/web/index.html");
    const refused = await status(t.driver);
    t.check("a browser without WebGL2 is told so", refused.state === "error" && /WebGL2/.test(refused.message),
            (t.engine === "webkit" ? "(WebGL off: WebKitGTK has no switch for WebGL2 alone) " : "") + refused.message);
  }},
];

async function runEngine(engine) {
  const line = (word, name, detail) => {
    const seconds = ((Date.now() - started) / 1000).toFixed(0);
    console.log(word + " [" + engine + "] " + name + (detail ? ": " + detail : "") + " [" + seconds + " s]");
  };
  const t = {
    engine,
    check(name, ok, detail) {
      line(ok ? "PASS" : "FAIL", name, detail);
      if (!ok) failed++;
    },
    skip(name, why) { line("SKIP", name, why); },
  };
  let driver = null;
  try {
    for (const row of checks) {
      if (!row.engines.includes(engine)) continue;
      if (row.skip && row.skip[engine]) {
        t.skip(row.name, row.skip[engine]);
        continue;
      }
      try {
        if (row.fresh) {
          // A browser of its own, started with other settings.
          t.driver = await drivers.launch(engine, row.fresh);
          try {
            await row.run(t);
          } finally {
            await t.driver.close();
          }
        } else {
          if (!driver) {
            driver = await drivers.launch(engine);
            console.log("== " + engine + ": " + driver.version);
          }
          t.driver = driver;
          await row.run(t);
        }
      } catch (e) {
        t.check(row.name, false, "stopped: " + e.message);
      }
    }
  } finally {
    if (driver) await driver.close().catch(() => {});
  }
}

async function main() {
  for (const engine of engines) {
    if (!drivers.engines.includes(engine)) throw new Error("no such engine: " + engine);
    await runEngine(engine);
  }
}

main().then(() => {
  console.log("web (" + engines.join(", ") + "): " + (failed ? failed + " failed" : "all passed"));
  process.exit(failed ? 1 : 0);
}, (e) => {
  console.log("FAIL the checks stopped: " + e.message);
  process.exit(1);
});
