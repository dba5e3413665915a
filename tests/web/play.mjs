// Plays the browser build in Debian's chromium (headless, SwiftShader) with touch alone, as a
// player on a phone would, and checks what the player sees:
//  - the first frame arrives (time reported);
//  - a tap on SHOP opens the shop and its close button closes it;
//  - a drag starts the run and moves the sword;
//  - the page survives being hidden and shown again;
//  - the coins won in a level are still there after a reload.
// It also reports the download size (gzip) and frames per second at 540 x 960.
//
//   node tests/web/play.mjs BUILD_DIR SHOTS_DIR
//
// Exit status: 0 passed, 1 the game failed, 3 the browser did not start (nothing was tested).
import { mkdir } from "node:fs/promises";
import { chromium } from "playwright-core";
import { serve } from "./serve.mjs";

const [buildDir = "build/web", shotsDir = "build/web-shots"] = process.argv.slice(2);
const chromiumPath = process.env.ORCHARD_CHROMIUM || "/usr/bin/chromium";
const maxDownload = 1024 * 1024;

class GameFailure extends Error {}

function check(ok, what) {
  if (!ok) throw new GameFailure(what);
  console.log(`test-web: ok - ${what}`);
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

async function probe(page) {
  return page.evaluate(() => (window.Module && Module.calledRun && Module._orchard_probe ? JSON.parse(Module.UTF8ToString(Module._orchard_probe())) : { booted: false }));
}

// Polls the probe until `test` holds; fails with `what` after `seconds`.
async function waitFor(page, what, test, seconds = 30) {
  const until = Date.now() + seconds * 1000;
  let last = null;
  let shown = Date.now();
  while (Date.now() < until) {
    last = await probe(page);
    if (last.booted && test(last)) return last;
    if (Date.now() - shown > 15000 && last.booted) {
      shown = Date.now();
      const open = Object.keys(last.pages).filter((k) => last.pages[k]).join("+");
      console.log(`test-web: waiting until ${what}: level ${last.level}, ${last.coins} coins, ${last.state}, ${open} open`);
    }
    await sleep(100);
  }
  throw new GameFailure(`${what} (waited ${seconds} s; last seen ${JSON.stringify(last)})`);
}

// A screen point of the game (drawable pixels from the bottom-left) in page CSS pixels.
async function toPage(page, point) {
  const box = await page.evaluate(() => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, pw: c.width, ph: c.height };
  });
  return { x: box.left + (point[0] / box.pw) * box.width, y: box.top + ((box.ph - point[1]) / box.ph) * box.height };
}

async function launch() {
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--no-sandbox",
                "--disable-dev-shm-usage", "--autoplay-policy=no-user-gesture-required"];
  let lastError = null;
  for (let attempt = 1; attempt <= 3; ++attempt) {
    try {
      return await chromium.launch({ executablePath: chromiumPath, headless: true, args, timeout: 60000 });
    } catch (e) {
      lastError = e;
      console.log(`test-web: chromium did not start (attempt ${attempt}): ${String(e.message).split("\n")[0]}`);
      await sleep(2000);
    }
  }
  throw lastError;
}

async function openGame(browser, url, viewport, deviceScaleFactor) {
  const context = await browser.newContext({ viewport, deviceScaleFactor, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => {
    if (m.type() === "error") errors.push(m.text());
  });
  const game = { context, page, errors, crashed: false };
  page.on("crash", () => {
    game.crashed = true;
    errors.push("the page crashed");
  });
  await page.goto(url);
  return game;
}

async function firstFrame(page) {
  await waitFor(page, "the first frame arrives", (p) => true, 90);
  await page.waitForFunction(() => window.Module && Module.orchardFrames >= 1, null, { timeout: 90000 });
  // A tap to start is only there when the browser holds sound back; a player taps it.
  if (await page.locator("#tap.shown").count()) await page.touchscreen.tap(20, 20);
  return page.evaluate(() => Module.orchardFirstFrameAt);
}

// Frames per second over `seconds` of play.
async function measureFps(page, seconds) {
  const start = await page.evaluate(() => [Module.orchardFrames, performance.now()]);
  await sleep(seconds * 1000);
  const end = await page.evaluate(() => [Module.orchardFrames, performance.now()]);
  return ((end[0] - start[0]) * 1000) / (end[1] - start[1]);
}

// Tells the page it is hidden (or shown again), as the browser does when the player switches away.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

// A finger drag through `points` (page CSS pixels), one move per animation frame or so.
async function drag(page, cdp, points, onMove) {
  const at = (p) => [{ x: p.x, y: p.y, id: 1 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: at(points[0]) });
  for (let i = 1; i < points.length; ++i) {
    await sleep(50);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: at(points[i]) });
    if (onMove) await onMove(i);
  }
  await sleep(50);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

async function touchChecks(browser, base) {
  // A phone held upright: 390 x 844 CSS pixels at a device pixel ratio of 2.
  const { context, page, errors } = await openGame(browser, base + "orchard.html", { width: 390, height: 844 }, 2);
  const firstAt = await firstFrame(page);
  let state = await waitFor(page, "the main window is up", (p) => p.pages.main && p.taps.shop, 30);
  const canvas = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
  check(canvas[0] === 780 && canvas[1] === 1688, `the canvas is drawn at CSS size x 2 (${canvas[0]} x ${canvas[1]})`);
  check(state.screen[0] === 780 && state.screen[1] === 1688, "the game's screen is the canvas");
  await sleep(500);
  await page.screenshot({ path: `${shotsDir}/start.png` });

  let at = await toPage(page, state.taps.shop);
  await page.touchscreen.tap(at.x, at.y);
  state = await waitFor(page, "a tap on SHOP opens the shop", (p) => p.pages.shop && p.taps.close, 20);
  check(true, "a tap on SHOP opens the shop");
  await sleep(700);
  await page.screenshot({ path: `${shotsDir}/shop.png` });
  at = await toPage(page, state.taps.close);
  await page.touchscreen.tap(at.x, at.y);
  state = await waitFor(page, "its close button closes the shop", (p) => !p.pages.shop && p.pages.main, 20);
  check(state.state === "ready", "its close button closes the shop, and no run started");

  // Drag from the middle of the screen in a wide loop: the run starts and the sword follows.
  const cdp = await context.newCDPSession(page);
  const middle = { x: 195, y: 500 };
  const points = [];
  for (let i = 0; i <= 40; ++i) {
    const a = (i / 40) * Math.PI * 2;
    points.push({ x: middle.x + 110 * Math.sin(a), y: middle.y - 90 * (1 - Math.cos(a)) * 0.5 + 40 * Math.sin(a * 2) });
  }
  const swords = [];
  await drag(page, cdp, points, async (i) => {
    if (i === 12 || i === 30) {
      swords.push(await probe(page));
      if (i === 30) await page.screenshot({ path: `${shotsDir}/mid-run.png` });
    }
  });
  check(swords[0].state === "running", "a touch drag starts the run");
  const [a, b] = [swords[0].sword, swords[1].sword];
  const moved = a && b ? Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) : 0;
  check(moved > 0.05, `the drag moves the sword (${moved.toFixed(2)} units)`);

  // Hidden and shown again: the game saves, the save reaches IndexedDB, the frames go on.
  const syncs = await page.evaluate(() => Module.orchardSyncs);
  await setHidden(page, true);
  await page.waitForFunction((n) => Module.orchardSyncs > n, syncs, { timeout: 10000 }).catch(() => {
    throw new GameFailure("hiding the page writes the save to IndexedDB");
  });
  await setHidden(page, false);
  const framesBefore = await page.evaluate(() => Module.orchardFrames);
  await sleep(1000);
  const framesAfter = await page.evaluate(() => Module.orchardFrames);
  check(framesAfter > framesBefore && (await probe(page)).booted, "the page survives a hidden / visible cycle");
  check(errors.length === 0, `no errors on the page${errors.length ? ": " + errors.join(" | ") : ""}`);
  await context.close();
  return firstAt;
}

async function levelChecks(browser, base) {
  // 540 x 960 pixels, the size frames per second are reported at; the bot plays a level.
  const game = await openGame(browser, base + "orchard.html?autoplay", { width: 540, height: 960 }, 1);
  try {
    return await playLevel(game, base);
  } catch (e) {
    // A renderer the machine ran out of memory for is killed; that says nothing of the game, so
    // the level is played once more in a new page. A second crash fails.
    if (!game.crashed) throw e;
    console.log("test-web: the page crashed while the bot played; once more in a new page");
    await game.context.close().catch(() => {});
    return playLevel(await openGame(browser, base + "orchard.html?autoplay", { width: 540, height: 960 }, 1), base);
  }
}

async function playLevel({ context, page, errors }, base) {
  const firstAt = await firstFrame(page);
  const start = await waitFor(page, "the bot's level starts", (p) => p.state === "running", 60);
  const fps = await measureFps(page, 8);
  // A level ends won (the next level, or the win window) or lost (the lose window); either way
  // the coins it paid are the player's.
  await waitFor(page, "the bot's first level ends with coins won",
                (p) => (p.level > start.level || p.pages.win || p.pages.lose) && p.coins > start.coins, 300);
  const syncs = await page.evaluate(() => Module.orchardSyncs);
  await setHidden(page, true);
  const saved = await probe(page);
  await page.waitForFunction((n) => Module.orchardSyncs > n, syncs, { timeout: 10000 }).catch(() => {
    throw new GameFailure("hiding the page writes the save to IndexedDB");
  });
  await page.goto(base + "orchard.html");
  await page.waitForFunction(() => window.Module && Module.orchardFrames >= 1, null, { timeout: 90000 });
  const reloaded = await waitFor(page, "the game boots again after a reload", (p) => p.pages.main, 30);
  check(reloaded.coins >= saved.coins && reloaded.coins > 0 && reloaded.level >= saved.level,
        `the coins after a level survive a reload (${saved.coins} saved, ${reloaded.coins} after the reload)`);
  check(errors.length === 0, `no errors on the page${errors.length ? ": " + errors.join(" | ") : ""}`);
  await context.close();
  return { firstAt, fps };
}

async function main() {
  await mkdir(shotsDir, { recursive: true });
  const { server, url, sent } = await serve(buildDir);
  let browser;
  try {
    browser = await launch();
  } catch (e) {
    server.close();
    console.log(`test-web: SKIPPED, chromium did not start: ${String(e.message).split("\n")[0]}`);
    return 3;
  }
  try {
    const phoneFirst = await touchChecks(browser, url);
    // What the first visit downloaded (one load of the page).
    const firstVisit = new Map(sent);
    const download = [...firstVisit.values()].reduce((a, b) => a + b, 0);
    const level = await levelChecks(browser, url);
    const parts = [...firstVisit.entries()].map(([p, n]) => `${p.slice(1)} ${(n / 1024).toFixed(0)} KB`).join(", ");
    console.log(`test-web: download ${(download / 1024).toFixed(0)} KB gzip in total (${parts})`);
    console.log(`test-web: first frame ${phoneFirst.toFixed(0)} ms after navigation at 390 x 844 x 2, ${level.firstAt.toFixed(0)} ms at 540 x 960`);
    console.log(`test-web: ${level.fps.toFixed(1)} frames per second under SwiftShader at 540 x 960 (the bot playing)`);
    check(download < maxDownload, `the page downloads under 1 MB gzip (${(download / 1024).toFixed(0)} KB)`);
    console.log(`test-web: screenshots in ${shotsDir}`);
    return 0;
  } catch (e) {
    if (!(e instanceof GameFailure)) console.log(String(e.stack || e));
    console.log(`test-web: FAILED - ${e.message}`);
    return 1;
  } finally {
    await browser.close().catch(() => {});
    server.close();
  }
}

process.exit(await main());
