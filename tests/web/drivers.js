// The browsers the page's checks run in, behind one small interface:
//   const driver = await launch(engine, {webgl2: false})   engine: chromium, firefox or webkit
//   driver.engine, driver.version       "chromium", "Chromium 156.0.8078.149" and so on
//   await driver.goto(url)              opens the URL and waits for its load
//   await driver.evaluate(fn, arg)      runs fn(arg) in the page (fn may be async); its JSON result
//   await driver.press(key)             a key pressed and released: "Space" or "Escape"
//   driver.console()                    the console's lines so far, "LEVEL: text" (null in webkit)
//   await driver.screenshot(file)       a PNG of the window
//   await driver.close()
//   driver.browser, driver.page         the library's own, for checks that need more (not in webkit)
// Chromium is Debian's headless build, WebGL2 on SwiftShader, over the DevTools protocol; Firefox
// is Debian's ESR, over WebDriver BiDi; both through puppeteer-core. WebKit is WebKitGTK's
// MiniBrowser, started by WebKitWebDriver and driven over classic WebDriver (HTTP and JSON) by
// the client below. Firefox and WebKit need a display (Xvfb): Firefox's headless
// mode has no WebGL here.
"use strict";
const child = require("child_process");
const fs = require("fs");
const http = require("http");
const net = require("net");
const path = require("path");

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const viewport = {width: 800, height: 500};

// Chromium and Firefox through puppeteer-core. driver.browser and driver.page are puppeteer's,
// for the checks that only Chromium runs (tests/web/viewer.js).
async function launchPuppeteer(engine, options) {
  const puppeteer = require(process.env.VORN_PUPPETEER || "puppeteer-core");
  const lines = [];
  let browser;
  if (engine === "chromium") {
    const args = ["--no-sandbox", "--disable-background-networking", "--disable-component-update",
                  "--disable-sync", "--no-first-run", "--autoplay-policy=no-user-gesture-required"];
    args.push(...(options.webgl2 === false ? ["--disable-webgl2"]
                                           : ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"]));
    browser = await puppeteer.launch({executablePath: process.env.VORN_CHROMIUM || "/usr/bin/chromium",
                                      headless: true, args, defaultViewport: viewport});
  } else {
    // The prefs go into the profile's user.js: sound may start without a click, and every WebGL
    // warning is reported (Firefox stops after 32 a context).
    const prefs = {"media.autoplay.default": 0, "media.autoplay.blocking_policy": 0,
                   "webgl.max-warnings-per-context": 100000};
    if (options.webgl2 === false) prefs["webgl.enable-webgl2"] = false;
    // No sound device for Firefox: given PulseAudio's null sink, its page stopped answering in the
    // middle of the moments' checks (in 2 runs of 3, with little CPU used), so it plays silent,
    // on the page's clock.
    browser = await puppeteer.launch({browser: "firefox", executablePath: process.env.VORN_FIREFOX || "/usr/bin/firefox-esr",
                                      headless: false, extraPrefsFirefox: prefs, defaultViewport: viewport,
                                      env: {...process.env, PULSE_SERVER: "unix:/nonexistent/vorn-no-sound"}});
    // Firefox's WebGL warnings belong to no window, so its BiDi log leaves them out; Firefox
    // prints them, as every JavaScript warning and error, on its standard error.
    let rest = "";
    browser.process().stderr.on("data", (data) => {
      const parts = (rest + data.toString()).split("\n");
      rest = parts.pop();
      for (const line of parts) {
        const m = /^JavaScript (warning|error): (.*)$/.exec(line);
        if (m) lines.push((m[1] === "warning" ? "warn" : "error") + ": " + m[2]);
      }
    });
  }
  const page = (await browser.pages())[0] || await browser.newPage();
  page.on("console", (m) => lines.push(m.type() + ": " + m.text()));
  page.on("pageerror", (e) => lines.push("pageerror: " + e.message));
  const product = await browser.version();  // Chrome/156.0.8078.149, firefox/153.9.0
  return {
    engine,
    version: (engine === "chromium" ? "Chromium " : "Firefox ") + product.replace(/^[^/]*\//, ""),
    browser,
    page,
    goto: (url) => page.goto(url, {waitUntil: "load", timeout: 120000}),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    press: (key) => page.keyboard.press(key === "Space" ? " " : key),  // puppeteer's BiDi keys know no "Space"
    console: () => lines.slice(),
    screenshot: (file) => page.screenshot({path: file}),
    close: () => browser.close(),
  };
}

// A free TCP port on 127.0.0.1.
function freePort() {
  return new Promise((done, fail) => {
    const server = net.createServer();
    server.on("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const port = server.address().port;
      server.close(() => done(port));
    });
  });
}

// WebKitGTK's MiniBrowser: the library's folder differs per architecture.
function miniBrowser() {
  if (process.env.VORN_MINIBROWSER) return process.env.VORN_MINIBROWSER;
  for (const dir of fs.readdirSync("/usr/lib")) {
    const file = path.join("/usr/lib", dir, "webkit2gtk-4.1", "MiniBrowser");
    if (fs.existsSync(file)) return file;
  }
  throw new Error("no WebKitGTK MiniBrowser under /usr/lib/*/webkit2gtk-4.1 (webkit2gtk-driver installs it)");
}

const webdriverKeys = {Space: "\uE00D", Escape: "\uE00C"};

// One classic WebDriver request; the reply's value (http rather than fetch, whose replies time
// out after 5 minutes).
function webdriverRequest(port, method, where, body) {
  const data = body === undefined ? undefined : Buffer.from(JSON.stringify(body));
  return new Promise((done, fail) => {
    const request = http.request({host: "127.0.0.1", port, method, path: where, headers: data ?
      {"content-type": "application/json; charset=utf-8", "content-length": data.length} : {}}, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => {
        let reply;
        try {
          reply = JSON.parse(Buffer.concat(chunks).toString());
        } catch (e) {
          return fail(new Error(method + " " + where + ": HTTP " + response.statusCode));
        }
        if (response.statusCode !== 200)
          return fail(new Error(method + " " + where + ": " + (reply.value && reply.value.message || response.statusCode)));
        done(reply.value);
      });
    });
    request.on("error", fail);
    request.end(data);
  });
}

// WebKitGTK over classic WebDriver.
async function launchWebKit(options) {
  const port = await freePort();
  const request = (method, where, body) => webdriverRequest(port, method, where, body);
  const driver = child.spawn(process.env.VORN_WEBKITDRIVER || "WebKitWebDriver", ["--port=" + port],
                             {stdio: "ignore"});
  const stop = () => driver.kill();
  let ready = false;
  for (let i = 0; i < 100 && !ready; i++) {
    await sleep(100);
    ready = await request("GET", "/status").then((s) => s.ready, () => false);
  }
  if (!ready) {
    stop();
    throw new Error("WebKitWebDriver did not answer on port " + port);
  }
  // The page's autostart starts its sound without a click, as Chromium's and Firefox's settings
  // allow there too.
  const args = ["--automation", "--autoplay-policy=allow"];
  // WebKitGTK has a switch for WebGL as a whole, none for WebGL2 alone.
  if (options.webgl2 === false) args.push("--enable-webgl=false");
  let session;
  try {
    session = await request("POST", "/session", {capabilities: {alwaysMatch: {
      "webkitgtk:browserOptions": {binary: miniBrowser(), args}}}});
  } catch (e) {
    stop();
    throw e;
  }
  const s = "/session/" + session.sessionId;
  await request("POST", s + "/timeouts", {script: 600000, pageLoad: 120000});
  await request("POST", s + "/window/rect", viewport).catch(() => {});
  return {
    engine: "webkit",
    version: "WebKitGTK " + session.capabilities.browserVersion,
    goto: (where) => request("POST", s + "/url", {url: where}),
    async evaluate(fn, arg) {
      const reply = await request("POST", s + "/execute/async", {args: [arg === undefined ? null : arg], script:
        "const arg = arguments[0], done = arguments[arguments.length - 1];\n" +
        "Promise.resolve().then(() => (" + fn.toString() + ")(arg)).then(\n" +
        "  (value) => done({value: value === undefined ? null : value}),\n" +
        "  (e) => done({error: String(e && e.message || e)}));"});
      if (reply && reply.error !== undefined) throw new Error(reply.error);
      return reply.value;
    },
    press: (key) => request("POST", s + "/actions", {actions: [{type: "key", id: "keyboard", actions: [
      {type: "keyDown", value: webdriverKeys[key] || key}, {type: "keyUp", value: webdriverKeys[key] || key}]}]}),
    // MiniBrowser under automation writes no console messages anywhere a client can read
    // (its --enable-write-console-messages-to-stdout prints nothing in that mode).
    console: () => null,
    async screenshot(file) {
      fs.writeFileSync(file, Buffer.from(await request("GET", s + "/screenshot"), "base64"));
    },
    async close() {
      await request("DELETE", s).catch(() => {});
      stop();
    },
  };
}

async function launch(engine, options = {}) {
  if (engine === "chromium" || engine === "firefox") return launchPuppeteer(engine, options);
  if (engine === "webkit") return launchWebKit(options);
  throw new Error("no such engine: " + engine);
}

// The page's status, parsed, from a driver or a puppeteer page (both evaluate a function). Read
// through a script, not as an element's text: the status is out of the viewer's sight, and
// WebDriver's element text is only the visible text.
const status = (driver) => driver.evaluate(() => JSON.parse(document.getElementById("vorn-status").textContent));

// Waits until the status satisfies the test (or the state is error); the last status seen.
async function waitFor(driver, test, seconds) {
  const until = Date.now() + seconds * 1000;
  let s = await status(driver);
  while (!test(s) && s.state !== "error" && Date.now() < until) {
    await sleep(200);
    s = await status(driver);
  }
  return s;
}

module.exports = {launch, engines: ["chromium", "firefox", "webkit"], sleep, status, waitFor};
