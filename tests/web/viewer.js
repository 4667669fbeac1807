// What a viewer's browser does to the page, in Chromium (puppeteer-core, whose Chromium hides a
// tab behind another as a browser does): the WebGL context lost and given back, the tab hidden
// and shown again, and a phone's taps. Each check takes the browser, the base URL and
// check(name, ok, detail), and works in a browser context of its own.
"use strict";

const {sleep, status, waitFor} = require("./drivers");

// A page in a new browser context of its own, with the viewport given.
async function newPage(browser, viewport) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  return [context, page];
}

// Whether the music plays now (the page's Web Audio stream).
const musicPlays = (page) => page.evaluate(() => !!(window.Module.vornMusic && window.Module.vornMusic.playing));

// The mean difference of a colour channel, in 1/255 steps, between two PNG data URLs.
async function meanDifference(page, a, b) {
  return page.evaluate(async (a, b) => {
    const pixels = async (src) => {
      const image = new Image();
      await new Promise((done, fail) => { image.onload = done; image.onerror = fail; image.src = src; });
      const canvas = document.createElement("canvas");
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext("2d", {willReadFrequently: true});
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, image.width, image.height).data;
    };
    const pa = await pixels(a), pb = await pixels(b);
    if (pa.length !== pb.length) return 255;
    let sum = 0;
    for (let i = 0; i < pa.length; i += 4)
      for (let c = 0; c < 3; c++) sum += Math.abs(pa[i + c] - pb[i + c]);
    return sum / (pa.length / 4 * 3);
  }, a, b);
}

// WEBGL_lose_context, taken before the loss (a lost context gives no extension).
const loseContext = (page, lose) => page.evaluate((lose) => {
  if (!window.vornTestLoser)
    window.vornTestLoser = document.getElementById("canvas").getContext("webgl2").getExtension("WEBGL_lose_context");
  if (lose) window.vornTestLoser.loseContext();
  else window.vornTestLoser.restoreContext();
}, lose);

// A lost context pauses the show and its music and says so; given back, the show makes again
// what the GPU held and goes on from the same row: a paused moment's picture is the one before.
async function lostContext(browser, base, check) {
  const [context, page] = await newPage(browser, {width: 800, height: 500});
  const row = 1972;  // the heads, whose frames draw nothing random: a paused frame is always the same
  await page.goto(base + "/web/index.html?autostart&size=640x360&pause&row=" + row);
  await waitFor(page, (s) => s.state === "paused" && s.frames > 0, 180);
  const before = await page.evaluate(() => window.vornNextStill());
  await loseContext(page, true);
  const lost = await waitFor(page, (s) => s.state === "lost", 30);
  const shown = await page.evaluate(() => getComputedStyle(document.getElementById("message")).display !== "none");
  await sleep(1000);
  const framesLost = (await status(page)).frames;
  await sleep(1000);
  const stillLost = await status(page);
  await loseContext(page, false);
  const back = await waitFor(page, (s) => s.state === "paused" && s.frames > framesLost, 180);
  const after = await page.evaluate(() => window.vornNextStill());
  const mean = await meanDifference(page, before, after);
  check("a lost context pauses the show, says so and draws nothing until it is back",
        lost.state === "lost" && shown && stillLost.state === "lost" && stillLost.frames === framesLost,
        lost.state + ", message " + (shown ? "shown" : "not shown") + ", frames " + framesLost + " then " +
        stillLost.frames);
  check("restored, the show draws the same paused moment", back.state === "paused" && Math.abs(back.row - row) < 0.01 &&
        mean <= 0.05, "row " + back.row + ", mean difference " + mean.toFixed(3) + "/255 from the picture before");

  // Playing: the music pauses with the show and plays on from the same row once it is back.
  await page.keyboard.press("Space");
  await waitFor(page, (s) => s.state === "playing" && s.row > row + 10, 60);
  await loseContext(page, true);
  await waitFor(page, (s) => s.state === "lost", 30);
  const atLoss = await page.evaluate(() => window.Module.vornMusic.offset);
  const silent = !(await musicPlays(page));
  await sleep(1500);
  const heldAt = await page.evaluate(() => window.Module.vornMusic.offset);
  await loseContext(page, false);
  const playing = await waitFor(page, (s) => s.state === "playing" && s.frames > back.frames + 2, 180);
  const rowAtLoss = atLoss * 23.2;
  check("playing, a lost context holds the music and the show goes on from its row",
        silent && heldAt === atLoss && playing.state === "playing" && playing.row >= rowAtLoss &&
        playing.row < rowAtLoss + 60,
        "music " + (silent ? "paused" : "playing") + " at row " + rowAtLoss.toFixed(1) + ", on again at row " +
        playing.row + " (" + playing.state + ")");
  await context.close();
}

// A hidden tab pauses the show and its music; seen again, it goes on from the same row. With
// "Pause while the page is hidden" unticked (&playhidden), the music plays on.
async function hiddenTab(browser, base, check) {
  for (const choice of ["", "&playhidden"]) {
    const [context, page] = await newPage(browser, {width: 800, height: 500});
    await page.goto(base + "/web/index.html?autostart&size=640x360&row=500" + choice);
    await waitFor(page, (s) => s.state === "playing" && s.frames > 2, 180);
    const other = await context.newPage();
    await other.bringToFront();
    const hidden = await page.evaluate(() => document.visibilityState);
    if (hidden !== "hidden") {
      check("a hidden tab" + choice, false, "the tab reads " + hidden + " behind another one");
      await context.close();
      continue;
    }
    await sleep(1500);
    const plays = await musicPlays(page);
    const held = await status(page);
    await sleep(1500);
    const later = await status(page);
    await page.bringToFront();
    const seen = await waitFor(page, (s) => s.frames > later.frames + 2, 60);
    if (choice === "") {
      check("a hidden tab pauses the show and its music, and it goes on from the same row when seen",
            !plays && held.state === "paused" && later.row === held.row && seen.state === "playing" &&
            seen.row >= held.row && seen.row < held.row + 30,
            "music " + (plays ? "playing" : "paused") + ", " + held.state + " at row " + held.row + ", then " +
            later.row + "; seen again: " + seen.state + " at row " + seen.row);
    } else {
      check("unticked, a hidden tab plays on", plays && seen.state === "playing",
            "music " + (plays ? "playing" : "paused") + " while hidden; seen again: " + seen.state);
    }
    await context.close();
  }
}

// A phone held upright: the dialog fits and says how to use a finger, Start takes a tap, a tap
// on the picture pauses and goes on, and a double tap switches full screen without pausing.
async function touchScreen(browser, base, check) {
  const [context, page] = await newPage(browser, {width: 390, height: 844, hasTouch: true, isMobile: true,
                                                  deviceScaleFactor: 1});
  await page.goto(base + "/web/index.html?size=640x360");
  await waitFor(page, (s) => s.state === "ready", 120);
  const layout = await page.evaluate(() => {
    const inside = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight && r.width > 0;
    };
    return {panel: inside("setup"), start: inside("start"), help: document.getElementById("help").textContent};
  });
  check("on a 390x844 touch screen the dialog fits and its help line speaks of taps",
        layout.panel && layout.start && /[Tt]ap/.test(layout.help), JSON.stringify(layout));
  await page.evaluate(() => { document.getElementById("fullscreen").checked = false; });
  await page.tap("#start");
  const started = await waitFor(page, (s) => s.state === "playing" && s.frames > 2, 180);
  const tapPicture = () => page.touchscreen.tap(195, 422);
  await tapPicture();
  const paused = await waitFor(page, (s) => s.state === "paused", 10);
  await tapPicture();
  const resumed = await waitFor(page, (s) => s.state === "playing", 10);
  check("a tap on the picture pauses the show and another goes on",
        started.state === "playing" && paused.state === "paused" && resumed.state === "playing",
        started.state + ", then " + paused.state + ", then " + resumed.state);
  // Two taps 0.1 s apart, sent at once: a page busy drawing takes them in its own time, as a
  // phone's page does.
  const session = await page.createCDPSession();
  const at = Date.now() / 1000, point = [{x: 195, y: 422}];
  await Promise.all([0, 0.05, 0.1, 0.15].map((t, i) => session.send("Input.dispatchTouchEvent",
      {type: i % 2 ? "touchEnd" : "touchStart", touchPoints: i % 2 ? [] : point, timestamp: at + t})));
  await sleep(800);
  const full = await page.evaluate(() => !!document.fullscreenElement);
  const still = await status(page);
  check("a double tap switches full screen and does not pause", full && still.state === "playing",
        "full screen " + full + ", " + still.state);
  await context.close();
}

module.exports = {lostContext, hiddenTab, touchScreen};
