// Debian's Chromium, headless, as the tests and the measuring scripts launch it.
'use strict';
const fs = require('fs');
const path = require('path');

// QM_CHROMIUM names the browser; otherwise the first `chromium` on PATH.
function chromiumPath() {
  if (process.env.QM_CHROMIUM) return process.env.QM_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const file = path.join(dir, 'chromium');
    if (dir && fs.existsSync(file)) return file;
  }
  throw new Error('no chromium on PATH (apt-get install chromium, or set QM_CHROMIUM)');
}

// Quiet start-up: no calls home, no updates, no first-run pages. Chromium's sandbox cannot start
// as root, so only then does it go (Playwright drops it unless told to keep it).
function launchOptions() {
  const root = process.getuid && process.getuid() === 0;
  const args = [
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    '--disable-quic',
    // As a player's browser: audio stays locked until the first tap (headless would allow it).
    '--autoplay-policy=document-user-activation-required',
  ];
  if (root) args.push('--no-sandbox');
  return { executablePath: chromiumPath(), headless: true, chromiumSandbox: !root, args };
}

// The two screens the game is tested on.
const sizes = {
  phone: { viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.6, hasTouch: true, isMobile: true },
  desktop: { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1, hasTouch: false, isMobile: false },
};

module.exports = { chromiumPath, launchOptions, sizes };
