// The tests' fixtures: the page served on 127.0.0.1 by the test itself (one server a worker),
// and a page whose console is kept and whose taps are a finger's when the screen is a touch one.
'use strict';
const base = require('@playwright/test');
const { start } = require('./server');
const { preparePage } = require('./game');

const test = base.test.extend({
  server: [
    async ({}, use) => {
      const s = await start();
      await use(s);
      await s.close();
    },
    { scope: 'worker' },
  ],
  // The console of `page`, from before the page's first script.
  console: async ({ page, hasTouch }, use) => {
    await use(await preparePage(page, hasTouch));
  },
});

module.exports = { test, expect: base.expect };
