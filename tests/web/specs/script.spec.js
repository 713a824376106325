// The game's own script runner in the page (?script=URL): the repository's scripts pass in the
// browser as on the desktop, and a failing expectation is reported as a failure.
'use strict';
const { test, expect } = require('../lib/fixtures');

// The runner's last word in the console: "... commands passed" or "script FAILED: ...".
async function scriptResult(page, log) {
  await expect
    .poll(() => log.texts().find((t) => /commands passed|script FAILED/.test(t)) || '', { timeout: 120000 })
    .not.toBe('');
  return log.texts().find((t) => /commands passed|script FAILED/.test(t));
}

for (const { script, passes } of [
  { script: 'loading.txt', passes: true }, // the loading screen fills its bar and opens the game
  { script: 'flow.txt', passes: true }, // a new player's walk: consent, menu, pop-ups, tutorial, level 1
  { script: 'wrong.txt', passes: false },
]) {
  test(`the script ${script} ${passes ? 'passes' : 'fails'} in the page`, async ({ page, server, console: log }) => {
    // A script whose expectation cannot hold: the runner must say so, not report a pass.
    await page.route((url) => url.pathname === '/scripts/wrong.txt', (route) =>
      route.fulfill({ contentType: 'text/plain', body: 'wait 1\nexpect LoadingScene/Content/Caption text "Not loading"\n' }),
    );
    await page.goto(`${server.url}?script=/scripts/${script}`);
    const result = await scriptResult(page, log);
    if (passes) {
      expect(result).toMatch(new RegExp(`${script}: \\d+ commands passed`));
      expect(log.errors(), 'console errors').toEqual([]);
    } else {
      expect(result).toMatch(/script FAILED: .*wrong\.txt:2: expect LoadingScene\/Content\/Caption text "Not loading": expected "Not loading" but was/);
      expect(await page.evaluate(() => window.qmScriptResult && window.qmScriptResult.ok)).toBe(false);
    }
  });
}
