// Debian's Chromium for the browser tests and benches, driven by playwright-core (which downloads no
// browser): headless, WebGL 2 on SwiftShader, and an emulated phone of 390×844 CSS pixels at a device
// pixel ratio of 3 with touch. CHROMIUM overrides the browser's path. A browser that cannot start is an
// error naming the path and how to install it, never a skipped run.
import { chromium } from 'playwright-core';

export const executablePath = process.env.CHROMIUM || '/usr/bin/chromium';
export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

export const chromiumArgs = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--autoplay-policy=user-gesture-required'];

export async function launchChromium(args = chromiumArgs) {
  try {
    return await chromium.launch({ executablePath, args });
  } catch (e) {
    throw new Error(`Chromium cannot start (${executablePath}; scripts/setup.sh --tests installs Debian's chromium): ${e.message}`);
  }
}
