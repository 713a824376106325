// Playing the page as a player: look at the screen through the page's test hook (a node's screen
// rectangle, text, picture), tap there with a real finger or mouse, and keep what the console says.
'use strict';
const { expect } = require('@playwright/test');
const { gridOf, findPair } = require('./tiles');

// Everything the console and the page's uncaught errors said, from now on.
function recordConsole(page) {
  const lines = [];
  page.on('console', (m) => lines.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => lines.push({ type: 'error', text: `uncaught: ${e.message}` }));
  return {
    lines,
    errors: () => lines.filter((l) => l.type === 'error').map((l) => l.text),
    texts: () => lines.map((l) => l.text),
  };
}

// Pages played with a finger rather than a mouse.
const touchPages = new WeakSet();

async function preparePage(page, touch) {
  if (touch) touchPages.add(page);
  return recordConsole(page);
}

// Runs fn(arg) in the page without lending it a user gesture (Playwright's own evaluate does,
// which would unlock the page's audio as a tap does), and returns its JSON result.
const sessions = new WeakMap();
async function look(page, fn, arg) {
  if (!sessions.has(page)) sessions.set(page, await page.context().newCDPSession(page));
  const r = await sessions.get(page).send('Runtime.evaluate', {
    expression: `JSON.stringify((${fn})(${JSON.stringify(arg)}))`,
    returnByValue: true,
    userGesture: false,
  });
  if (r.exceptionDetails) throw new Error(`in the page: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
  return r.result.value === undefined ? undefined : JSON.parse(r.result.value);
}

// What the hook says of the node at a path (null when there is none), once the page has the hook.
async function node(page, path) {
  return look(page, (p) => (window.qmTest ? window.qmTest.node(p) : undefined), path);
}

// Waits until the node at path satisfies want(node) (a node, or null for "gone").
async function waitNode(page, path, want = (n) => n && n.active, timeout = 30000) {
  let last;
  await expect
    .poll(async () => want((last = await node(page, path))) === true, { timeout, message: `waiting for ${path}` })
    .toBe(true);
  return last;
}

// A tap at the middle of what the node covers on screen: a finger on a touch screen, the left
// mouse button otherwise.
async function tapAt(page, rect) {
  const x = rect.x + rect.w / 2, y = rect.y + rect.h / 2;
  const view = page.viewportSize();
  expect(x >= 0 && y >= 0 && x < view.width && y < view.height, `(${x}, ${y}) is on screen`).toBe(true);
  if (touchPages.has(page)) await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y);
}

// Taps a node once it shows and has stopped moving (a pop-up's opening tween), as a player
// waits for a button to come to rest before pressing it.
async function tap(page, path) {
  let n = await waitNode(page, path);
  const rect = (m) => m && m.active && [m.x, m.y, m.w, m.h].map((v) => Math.round(v)).join(',');
  for (let i = 0; i < 30; i++) {
    await page.waitForTimeout(100);
    const now = await node(page, path);
    if (rect(now) && rect(now) === rect(n)) break;
    n = now && now.active ? now : await waitNode(page, path);
  }
  await tapAt(page, n);
  return n;
}

// The tiles on the level screen as a player sees them: where each stands and its picture.
async function tiles(page, board) {
  return look(page, (board) => {
    const content = window.qmTest.node(board);
    if (!content) return [];
    const out = [];
    for (const name of content.children.filter((c) => /^Item\d+$/.test(c))) {
      const path = `${board}/${name}`;
      const t = window.qmTest.node(path), pic = window.qmTest.node(`${path}/Image`);
      if (t && t.active && pic) out.push({ path, image: pic.image, x: t.x, y: t.y, w: t.w, h: t.h, cx: t.x + t.w / 2, cy: t.y + t.h / 2 });
    }
    return out;
  }, board);
}

// The level's board node (the one of the level's size that is showing).
async function boardPath(page) {
  for (let k = 1; k <= 4; k++) {
    const n = await node(page, `GameUI/ItemContent${k}`);
    if (n && n.active) return `GameUI/ItemContent${k}`;
  }
  throw new Error('no board on the level screen');
}

// Waits until the tiles stop moving (a slide after a match) and returns them.
async function settledTiles(page, board) {
  let before = JSON.stringify(await tiles(page, board));
  for (let i = 0; i < 40; i++) {
    await page.waitForTimeout(100);
    const now = await tiles(page, board);
    if (JSON.stringify(now) === before) return now;
    before = JSON.stringify(now);
  }
  throw new Error('the tiles did not settle');
}

// Plays the board out pair by pair with taps; returns the number of pairs.
async function clearBoard(page) {
  const board = await boardPath(page);
  let left = await settledTiles(page, board);
  expect(left.length, 'tiles on the board').toBeGreaterThan(1);
  const grid = gridOf(left);
  let pairs = 0;
  while (left.length > 0) {
    const pair = findPair(grid, left);
    expect(pair, `a linkable pair among ${left.length} tiles`).not.toBeNull();
    await tapAt(page, pair[0]);
    await expect.poll(async () => (await node(page, `${pair[0].path}/CheckMark`)).active, {
      message: `${pair[0].path} is picked`,
    }).toBe(true);
    await tapAt(page, pair[1]);
    for (const t of pair)
      await waitNode(page, t.path, (n) => !n || !n.active, 5000);
    pairs++;
    left = await settledTiles(page, board);
  }
  return pairs;
}

// The tutorial's three boards, each pair tapped as shown, then its button on to level 1.
async function playTutorial(page) {
  await waitNode(page, 'NoviceGuide');
  for (const [step, a, b] of [
    ['Step1', 'Item2', 'Item3'],
    ['Step2', 'Item1', 'Item4'],
    ['Step3', 'Item2', 'Item3'],
  ]) {
    await tap(page, `NoviceGuide/Board/${step}/${a}`);
    await tap(page, `NoviceGuide/Board/${step}/${b}`);
    await page.waitForTimeout(1200);
  }
  await tap(page, 'NoviceGuide/OKBtn');
  await waitNode(page, 'GameUI');
}

// The first tap a player gives: the consent card's accept button, then the card gone.
async function acceptConsent(page) {
  await tap(page, 'SimConsent/Card/AcceptBtn');
  await waitNode(page, 'SimConsent', (n) => !n || !n.active);
}

// The page loaded and played to the main menu, past the consent card.
async function openMenu(page, url) {
  await page.goto(url);
  await waitNode(page, 'MainUI', undefined, 60000);
  await acceptConsent(page);
}

// The state of the page's audio context: running, suspended, closed, or none before there is one.
async function audioState(page) {
  return look(page, () => (window.qmTest ? window.qmTest.audioState() : 'none'));
}

module.exports = { look, preparePage, node, waitNode, tap, tapAt, tiles, boardPath, clearBoard, playTutorial, audioState, acceptConsent, openMenu };
