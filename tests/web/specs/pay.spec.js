// A coin pack bought on the web page from the local payment server (tools/pay_server.py, HTTPS
// with its own certificate): the page calls it through the browser (which needs the server's
// CORS answers), the payment page opens in a new tab, the player pays there, and the game's
// polling credits the coins on the first tab.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test, expect } = require('../lib/fixtures');
const { repo } = require('../lib/server');
const { node, tap, openMenu } = require('../lib/game');

const count = (text) => Number(String(text).replace(/[^0-9-]/g, ''));

// The payment server on a free port, for one test; resolves to its address once it listens.
async function startPayServer() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-web-pay-'));
  const portFile = path.join(dir, 'port');
  const proc = spawn(
    'python3',
    [path.join(repo, 'tools/pay_server.py'), '--port', '0', '--state-dir', dir, '--port-file', portFile,
      '--max-seconds', '300', '--exit-with-parent'],
    { stdio: ['ignore', 'ignore', 'inherit'] },
  );
  for (let i = 0; i < 200 && !fs.existsSync(portFile); i++) await new Promise((r) => setTimeout(r, 100));
  if (!fs.existsSync(portFile)) throw new Error('the payment server did not start');
  const url = `https://127.0.0.1:${fs.readFileSync(portFile, 'utf8').trim()}`;
  return { url, close: () => (proc.kill(), fs.rmSync(dir, { recursive: true, force: true })) };
}

// The browser accepts the server's throwaway certificate, as a developer does once by hand.
test.use({ ignoreHTTPSErrors: true });

test('a coin pack paid in a new tab is credited by the polling on the game tab', async ({ page, server, console: log }) => {
  const pay = await startPayServer();
  try {
    // The game's payment settings for development, as the desktop tests pass them in its
    // environment: the test route to this server.
    await page.addInitScript((payUrl) => {
      let module;
      Object.defineProperty(window, 'Module', {
        configurable: true,
        get: () => module,
        set: (m) => {
          module = m;
          m.preRun = [].concat(m.preRun || [], () => {
            window.ENV.QM_PAY_IS_TEST = '1';
            window.ENV.QM_PAY_TEST_URL = payUrl;
          });
        },
      });
    }, pay.url);
    await openMenu(page, server.url);
    const before = count((await node(page, 'MainUI/TopArea/Gold/Text')).text);

    await tap(page, 'MainUI/TopArea/ShopBtn');
    await tap(page, 'GoldNotEnoughUI/Panel/WebShop/Pack1');
    const opened = page.context().waitForEvent('page', { timeout: 20000 });
    await tap(page, 'PayButton');
    const tab = await opened;
    await tab.waitForLoadState();
    expect(new URL(tab.url()).origin, 'the payment page comes from the payment server').toBe(pay.url);
    await tab.click('#pay');
    await page.bringToFront();

    await expect
      .poll(async () => count((await node(page, 'MainUI/TopArea/Gold/Text')).text), { timeout: 30000 })
      .toBeGreaterThan(before);
    expect(log.errors(), 'console errors').toEqual([]);
  } finally {
    pay.close();
  }
});
