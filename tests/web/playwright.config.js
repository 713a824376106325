// The web build's tests in Debian's Chromium, headless, at a phone size with touch and at a
// desktop size. Run from the repository root with `make web-test` (after `make web`).
'use strict';
const { defineConfig } = require('@playwright/test');
const { launchOptions, sizes } = require('./lib/browser');

module.exports = defineConfig({
  testDir: './specs',
  timeout: 180000,
  expect: { timeout: 20000 },
  workers: Number(process.env.QM_WEB_WORKERS || 2),
  reporter: [['list']],
  outputDir: '../../build-web-test/results',
  use: { browserName: 'chromium', launchOptions: launchOptions(), trace: 'off' },
  projects: Object.entries(sizes).map(([name, use]) => ({ name, use })),
});
