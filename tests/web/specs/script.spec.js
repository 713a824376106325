// The game's own script runner in the page (?script=URL): the repository's scripts pass in the
// browser as on the desktop, and a failing expectation is reported as a failure.
'use strict';
const fs = require('fs');
const path = require('path');
const { test, expect } = require('../lib/fixtures');
const { repo } = require('../lib/server');

// The runner's last word in the console: "... commands passed" or "script FAILED: ...".
async function scriptResult(page, log) {
  await expect
    .poll(() => log.texts().find((t) => /commands passed|script FAILED/.test(t)) || '', { timeout: 120000 })
    .not.toBe('');
  return log.texts().find((t) => /commands passed|script FAILED/.test(t));
}

// The page has no folder to write pictures into, so the screenshot walk runs without its
// screenshot lines: every step and expectation of a new player's walk stays.
const withoutShots = (text) => text.split('\n').filter((l) => !/^\s*screenshot\b/.test(l)).join('\n');
const flow = withoutShots(fs.readFileSync(path.join(repo, 'tools/screenshots/flow.txt'), 'utf8'));

for (const { script, body, passes } of [
  { script: 'loading.txt', passes: true }, // the loading screen fills its bar and opens the game
  { script: 'flow.txt', body: flow, passes: true }, // consent, menu, pop-ups, tutorial, level 1
  // An expectation that cannot hold: the runner must say so, not report a pass.
  { script: 'wrong.txt', body: 'wait 1\nexpect LoadingScene/Content/Caption text "Not loading"\n', passes: false },
]) {
  test(`the script ${script} ${passes ? 'passes' : 'fails'} in the page`, async ({ page, server, console: log }) => {
    if (body !== undefined)
      await page.route((url) => url.pathname === `/scripts/${script}`, (route) =>
        route.fulfill({ contentType: 'text/plain', body }),
      );
    await page.goto(`${server.url}?script=/scripts/${script}`);
    const result = await scriptResult(page, log);
    if (passes) {
      expect(result).toMatch(new RegExp(`${script}: \\d+ commands passed`));
      expect(log.errors(), 'console errors').toEqual([]);
    } else {
      expect(result).toMatch(/script FAILED: .*wrong\.txt:2: expect LoadingScene\/Content\/Caption text "Not loading": expected "Not loading" but was "Loading…"/);
      expect(await page.evaluate(() => window.qmScriptResult && window.qmScriptResult.ok)).toBe(false);
    }
  });
}
