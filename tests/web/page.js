// The web page in headless Chromium (Debian's, WebGL2 on SwiftShader), driven with
// playwright-core, against what scripts/test-web serves from 127.0.0.1:
//   web/      the page as scripts/web built it
//   missing/  the same page without its packaged data (vorn.data)
//   refs/     the native es3 profile's frame of each moment (refs/<row>/frame000000.png),
//             the music (music.mp3) and its first seconds as the desktop decodes them (music.raw)
// Each check prints PASS or FAIL with what it measured; the exit status is the number failed.
// Usage: node tests/web/page.js BASE_URL MOMENTS_JSON   (MOMENTS_JSON: [{effect, row, tolerance, ...}])
// VORN_WEB_STILLS=DIR keeps the page's still of each moment there (row<R>.png); VORN_WEB_SHOT=FILE
// a picture of the page ready to start.
"use strict";
const { chromium } = require(process.env.VORN_PLAYWRIGHT || "playwright-core");

const base = process.argv[2].replace(/\/$/, "");
const moments = JSON.parse(process.argv[3]);
const common = ["--no-sandbox", "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-first-run", "--autoplay-policy=no-user-gesture-required"];
const swiftshader = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"];
let failed = 0;

const started = Date.now();

function check(name, ok, detail) {
  const seconds = ((Date.now() - started) / 1000).toFixed(0);
  console.log((ok ? "PASS " : "FAIL ") + name + (detail ? ": " + detail : "") + " [" + seconds + " s]");
  if (!ok) failed++;
}

async function launch(extra) {
  return chromium.launch({executablePath: process.env.VORN_CHROMIUM || "/usr/bin/chromium", headless: true,
                          args: common.concat(extra)});
}

// The page's status, parsed.
async function status(page) {
  return JSON.parse(await page.textContent("#vorn-status"));
}

// Waits until the status satisfies the test (or the state is error); the last status seen.
async function waitFor(page, test, seconds) {
  const until = Date.now() + seconds * 1000;
  let s = await status(page);
  while (!test(s) && s.state !== "error" && Date.now() < until) {
    await page.waitForTimeout(200);
    s = await status(page);
  }
  return s;
}

// The mean difference of a colour channel, in 1/255 steps, between the page's still and a PNG.
async function meanDifference(page, url) {
  return page.evaluate(async (reference) => {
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

async function main() {
  const browser = await launch(swiftshader);
  const page = await browser.newPage({viewport: {width: 800, height: 500}});
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));

  // The renderer: WebGL2 on SwiftShader.
  await page.goto(base + "/web/index.html");
  const renderer = await page.evaluate(() => {
    const gl = document.createElement("canvas").getContext("webgl2");
    const info = gl && gl.getExtension("WEBGL_debug_renderer_info");
    return gl ? (info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER)) : "no WebGL2";
  });
  check("WebGL2 on SwiftShader", /SwiftShader/.test(renderer), renderer);
  const ready = await waitFor(page, (s) => s.state === "ready", 120);
  check("the page loads its data and is ready", ready.state === "ready", JSON.stringify(ready));
  if (process.env.VORN_WEB_SHOT) await page.screenshot({path: process.env.VORN_WEB_SHOT});

  // The browser's decoder gives the desktop decoder's samples, from the same first one.
  const decoded = await page.evaluate(async () => {
    const mp3 = await (await fetch("../refs/music.mp3")).arrayBuffer();
    const raw = new Int16Array(await (await fetch("../refs/music.raw")).arrayBuffer());
    const buffer = await new OfflineAudioContext(2, 1, 44100).decodeAudioData(mp3);
    const left = buffer.getChannelData(0);
    const start = 44100, count = 44100;
    let best = 0, bestError = Infinity, energy = 0;
    for (let i = 0; i < count; i++) energy += (raw[2 * (start + i)] / 32768) ** 2;
    for (let lag = -2000; lag <= 2000; lag++) {
      let error = 0;
      for (let i = 0; i < count; i += 4) error += (left[start + i + lag] - raw[2 * (start + i)] / 32768) ** 2;
      if (error < bestError) bestError = error, best = lag;
    }
    return {lag: best, residual: bestError * 4 / energy, rate: buffer.sampleRate};
  });
  check("the browser decodes the music to the desktop's samples", decoded.lag === 0 && decoded.residual < 1e-6,
        "offset " + decoded.lag + " samples, residual " + decoded.residual.toExponential(2));

  // One moment of each effect, paused at its row, against the native es3 frame of that moment.
  for (const m of moments) {
    await page.goto(base + "/web/index.html?autostart&size=640x360&pause&row=" + m.row);
    const s = await waitFor(page, (s) => s.state === "paused" && s.frames > 0, 180);
    const still = await page.evaluate(() => !!window.vornStill);
    const at = s.state === "paused" && Math.abs(s.row - m.row) < 0.01 && s.effect === m.effect && still;
    if (!at) {
      check("effect " + m.effect + " paused at row " + m.row, false, JSON.stringify(s));
      continue;
    }
    const mean = await meanDifference(page, base + "/refs/" + m.row + "/frame000000.png");
    if (process.env.VORN_WEB_STILLS) {
      const png = await page.evaluate(() => window.vornStill.replace(/^data:image\/png;base64,/, ""));
      require("fs").writeFileSync(process.env.VORN_WEB_STILLS + "/row" + m.row + ".png", Buffer.from(png, "base64"));
    }
    check("effect " + m.effect + " at row " + m.row + " matches the native frame", mean <= m.tolerance,
          "mean difference " + mean.toFixed(2) + "/255 (at most " + m.tolerance + ")");
  }

  // The music clock: 23.2 rows a second of the page's clock while playing, still while paused.
  await page.goto(base + "/web/index.html?autostart&size=640x360&row=500");
  await waitFor(page, (s) => s.state === "playing" && s.frames > 2, 180);
  // The row of the last frame drawn, and the page's clock when it was drawn.
  const sample = () => page.evaluate(() => [window.vornFrameTime / 1000,
                                            JSON.parse(document.getElementById("vorn-status").textContent).row]);
  const [t0, r0] = await sample();
  await page.waitForTimeout(8000);
  const [t1, r1] = await sample();
  const expected = (t1 - t0) * 23.2;
  check("playing, the row advances 23.2 a second", Math.abs(r1 - r0 - expected) <= 2,
        (r1 - r0).toFixed(1) + " rows in " + (t1 - t0).toFixed(2) + " s (" + expected.toFixed(1) + " expected)");
  await page.keyboard.press("Space");
  const paused = await waitFor(page, (s) => s.state === "paused", 30);
  await page.waitForTimeout(500);
  const [, p0] = await sample();
  await page.waitForTimeout(2500);
  const [, p1] = await sample();
  const still = await status(page);
  check("Space pauses and the row stands still", paused.state === "paused" && still.state === "paused" && p1 === p0,
        "row " + p0 + " then " + p1 + " (" + still.state + ")");
  await page.keyboard.press("Escape");
  const ended = await waitFor(page, (s) => s.state === "ended", 60);
  check("Escape ends the show and the page offers to watch again",
        ended.state === "ended" && (await page.isVisible("#again")), ended.state);

  // A data file missing on the server is named in an error, not a hang.
  await page.goto(base + "/missing/index.html?autostart");
  const missing = await waitFor(page, (s) => s.state === "error", 60);
  check("a missing data file is reported by name", missing.state === "error" && /vorn\.data/.test(missing.message),
        missing.message);
  check("no error escaped the page", errors.filter((e) => !/vorn\.data/.test(e)).length === 0, errors.join("; "));
  await browser.close();

  // A browser without WebGL2 says so.
  const old = await launch(["--disable-webgl2"]);
  const oldPage = await old.newPage();
  await oldPage.goto(base + "/web/index.html");
  const refused = await status(oldPage);
  check("a browser without WebGL2 is told so", refused.state === "error" && /WebGL2/.test(refused.message),
        refused.message);
  await old.close();
}

main().then(() => {
  console.log("web: " + (failed ? failed + " failed" : "all passed"));
  process.exit(failed ? 1 : 0);
}, (e) => {
  console.log("FAIL the checks stopped: " + e.message);
  process.exit(1);
});
