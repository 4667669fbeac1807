// What the web page costs in a browser (headless Chromium, WebGL2 on SwiftShader, unless told
// otherwise; tests/web/drivers.js starts it): the time from the page's load to its data being in
// and to the show's first frame, then the frame time of each effect while it plays at 640x360.
// Run by `scripts/test-web --bench`, which serves the page.
// Usage: node bench/web.js BASE_URL [ENGINE,...]
"use strict";
const drivers = require("../tests/web/drivers");
const {sleep} = drivers;

const base = process.argv[2].replace(/\/$/, "");
const engines = (process.argv[3] || "chromium").split(",");
// A row in the middle of each effect's stretch.
const effects = [[1, 384], [2, 1152], [3, 1920], [4, 2688], [5, 3392], [6, 4096], [7, 4800]];

async function bench(engine) {
  const driver = await drivers.launch(engine);
  console.log(driver.version);
  const status = () => driver.evaluate(() => [JSON.parse(document.getElementById("vorn-status").textContent),
                                              window.vornFrameTime || 0, performance.now()]);
  const until = async (test) => {
    for (;;) {
      const [s, frameTime, now] = await status();
      if (test(s) || s.state === "error" || now > 300000) return [s, frameTime, now];
      await sleep(50);
    }
  };

  // Start-up, on the page's clock from its navigation: data in, then the first frame (which
  // comes after the show's 2 s black pause).
  await driver.goto(base + "/web/index.html?autostart&size=640x360");
  const [first, firstFrame] = await until((s) => s.frames > 0);
  if (first.state === "error") throw new Error(first.message);
  const ready = await driver.evaluate(() => window.vornReadyTime);
  console.log("start-up: data in after " + (ready / 1000).toFixed(1) + " s, first frame after " +
              (firstFrame / 1000).toFixed(1) + " s (" + ((firstFrame - 2000) / 1000).toFixed(1) +
              " s without the 2 s pause)");

  console.log("effect  row   ms/frame  (640x360, over about 6 s of playing)");
  for (const [effect, row] of effects) {
    await driver.goto(base + "/web/index.html?autostart&size=640x360&row=" + row);
    const [a, ta] = await until((s) => s.state === "playing" && s.frames >= 3);
    await sleep(6000);
    const [b, tb] = await status();
    const ms = (tb - ta) / Math.max(1, b.frames - a.frames);
    console.log("  " + effect + "     " + row + "  " + ms.toFixed(1).padStart(8) + "  (" + (b.frames - a.frames) +
                " frames, effect " + b.effect + " at the end)");
  }
  await driver.close();
}

async function main() {
  for (const engine of engines) await bench(engine);
}

main().catch((e) => {
  console.error("bench/web.js: " + e.message);
  process.exit(1);
});
