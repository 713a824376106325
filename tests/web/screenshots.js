// Screenshots of the page in Chromium at the phone and the desktop size: the main menu, level 1,
// the pause pop-up and the win pop-up, into docs/screenshots/web/ (CSS pixels, so files stay small).
// Usage: node tests/web/screenshots.js   (after `make web`; `make web-screenshots` does both)
'use strict';
const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');
const { start, repo } = require('./lib/server');
const { launchOptions, sizes } = require('./lib/browser');
const game = require('./lib/game');

const out = process.env.QM_SHOTS_DIR || path.join(repo, 'docs/screenshots/web');

async function shoot(page, name) {
  await page.waitForTimeout(800); // pop-ups and counters finish their tweens
  const file = path.join(out, `${name}.png`);
  await page.screenshot({ path: file, scale: 'css' });
  console.log(`screenshots: ${path.relative(repo, file)}`);
}

(async () => {
  fs.mkdirSync(out, { recursive: true });
  const server = await start();
  const browser = await chromium.launch(launchOptions());
  try {
    for (const [size, options] of Object.entries(sizes)) {
      const ctx = await browser.newContext(options);
      const page = await ctx.newPage();
      await game.preparePage(page, options.hasTouch);
      await page.goto(server.url);
      await game.waitNode(page, 'MainUI', undefined, 60000);
      await game.tap(page, 'SimConsent/Card/AcceptBtn');
      await game.waitNode(page, 'SimConsent', (n) => !n || !n.active);
      await shoot(page, `${size}-menu`);
      await game.tap(page, 'MainUI/PlayBtn');
      await game.playTutorial(page);
      await page.waitForTimeout(1500);
      await shoot(page, `${size}-level`);
      await game.tap(page, 'GameUI/TopArea/PauseBtn');
      await game.waitNode(page, 'PauseUI');
      await shoot(page, `${size}-pause`);
      await game.tap(page, 'PauseUI/Panel/ContinueBtn');
      await game.waitNode(page, 'PauseUI', (n) => !n || !n.active);
      // Going back to the level may show the simulated ad; it closes once its button shows a cross.
      await page.waitForTimeout(1000);
      const ad = await game.node(page, 'SimInterstitial');
      if (ad && ad.active) {
        await game.waitNode(page, 'SimInterstitial/Card/CloseBtn/Text', (n) => n && n.text === '\u00d7');
        await game.tap(page, 'SimInterstitial/Card/CloseBtn');
        await game.waitNode(page, 'SimInterstitial', (n) => !n || !n.active);
      }
      await game.clearBoard(page);
      await game.waitNode(page, 'WinUI');
      await shoot(page, `${size}-win`);
      await ctx.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
