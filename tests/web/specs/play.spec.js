// A new player's first level in the browser, played with taps on the canvas: the loading screen,
// the main menu, the tutorial, level 1 cleared pair by pair, the win screen, and after a reload
// level 2 with the gold won. Sound starts at the first tap; the console stays free of errors.
'use strict';
const { test, expect } = require('../lib/fixtures');
const { look, node, waitNode, tap, clearBoard, playTutorial, audioState, acceptConsent, openMenu } = require('../lib/game');

// Reads a counter such as "+12" or "1,250" as a number.
const count = (text) => Number(String(text).replace(/[^0-9-]/g, ''));

test('a new player clears level 1 with taps and comes back on level 2 after a reload', async ({
  page,
  server,
  console: log,
}) => {
  await test.step('the loading screen reaches the main menu', async () => {
    await page.goto(server.url);
    await waitNode(page, 'LoadingScene', (n) => n !== undefined && n !== null, 30000);
    await waitNode(page, 'MainUI', undefined, 60000);
    expect(await audioState(page), 'no sound before the first tap').not.toBe('running');
  });

  await test.step('the first tap answers the consent card and starts the sound', async () => {
    await acceptConsent(page);
    await expect.poll(() => audioState(page)).toBe('running');
  });

  const goldBefore = count((await node(page, 'MainUI/TopArea/Gold/Text')).text);

  await test.step('Play opens the tutorial, which leads to level 1', async () => {
    await tap(page, 'MainUI/PlayBtn');
    await playTutorial(page);
    expect(count((await node(page, 'GameUI/TopArea/Level/Text')).text)).toBe(1);
  });

  let won;
  await test.step('every pair matched by taps, then the win screen', async () => {
    const pairs = await clearBoard(page);
    expect(pairs).toBeGreaterThan(0);
    await waitNode(page, 'WinUI');
    won = count((await waitNode(page, 'WinUI/Panel/AdBtn/Text', (n) => n && n.text !== '')).text);
    expect(won, 'gold won').toBeGreaterThan(0);
  });

  await test.step('a reload comes back with the gold won, on level 2', async () => {
    await page.reload();
    await waitNode(page, 'MainUI', undefined, 60000);
    await expect.poll(async () => count((await node(page, 'MainUI/TopArea/Gold/Text')).text)).toBe(goldBefore + won);
    await tap(page, 'MainUI/PlayBtn');
    await waitNode(page, 'GameUI');
    expect(count((await node(page, 'GameUI/TopArea/Level/Text')).text)).toBe(2);
  });

  expect(log.errors(), 'console errors').toEqual([]);
});

// Nothing moves on the main menu once it is up: the page draws no frame while it stays so, and a
// tap afterwards is still answered at once.
test('a still main menu draws nothing, and answers the next tap', async ({ page, server, console: log }) => {
  await openMenu(page, server.url);
  await page.waitForTimeout(2000); // the card's closing and the menu's own tweens end
  await look(page, () => window.qmTest.resetFrames());
  await page.waitForTimeout(3000);
  const frames = await look(page, () => window.qmTest.frames());
  expect(frames.drawn, 'frames drawn on a still menu').toBe(0);
  await tap(page, 'MainUI/TopArea/SetBtn');
  await waitNode(page, 'SettingUI', undefined, 5000);
  expect(log.errors(), 'console errors').toEqual([]);
});

// With the music switched off nothing is audible on the menu: the sound output rests (its
// context suspended), and it runs again for a button's sound and when the music comes back on.
test('the sound output rests while nothing is audible', async ({ page, server, console: log }) => {
  await openMenu(page, server.url);
  await expect.poll(() => audioState(page), 'the music plays after the first tap').toBe('running');
  await tap(page, 'MainUI/TopArea/SetBtn');
  await tap(page, 'SettingUI/Panel/Music/SwitchBtn');
  await expect.poll(() => audioState(page), 'music off, no sound').toBe('suspended');
  // Every state the context passes through from here on.
  await look(page, () => {
    const ctx = window.Module.SDL2.audioContext;
    window.qmStates = [];
    ctx.addEventListener('statechange', () => window.qmStates.push(ctx.state));
  });
  await tap(page, 'SettingUI/Panel/CloseBtn');
  await expect.poll(() => look(page, () => window.qmStates), "the button's sound").toContain('running');
  await expect.poll(() => audioState(page), 'quiet again').toBe('suspended');
  await tap(page, 'MainUI/TopArea/SetBtn');
  await tap(page, 'SettingUI/Panel/Music/SwitchBtn');
  await page.waitForTimeout(1500);
  expect(await audioState(page), 'music back on').toBe('running');
  expect(log.errors(), 'console errors').toEqual([]);
});

// The page speaks the browser's language; one it does not know falls back to English.
for (const [locale, play, loading] of [
  ['fr-FR', 'Jouer', 'Chargement…'],
  ['es-ES', 'Jugar', 'Cargando…'],
  ['de-DE', 'Play', 'Loading…'],
]) {
  test.describe(`a browser in ${locale}`, () => {
    test.use({ locale });
    test('shows the loading screen and the main menu in its language', async ({ page, server, console: log }) => {
      await page.goto(server.url);
      const caption = await waitNode(page, 'LoadingScene/Content/Caption', (n) => n && n.text !== '');
      expect(caption.text).toBe(loading);
      expect((await waitNode(page, 'MainUI/PlayBtn/Text', undefined, 60000)).text).toBe(play);
      expect(log.errors(), 'console errors').toEqual([]);
    });
  });
}
