// Debian's Chromium for the browser tests and benches, driven by playwright-core (which downloads no
// browser): headless, WebGL 2 on SwiftShader (or CS_WEB_ANGLE's back end), and an emulated phone of 390×844 CSS pixels at a device
// pixel ratio of 3 with touch. CHROMIUM overrides the browser's path. A browser that cannot start is an
// error naming the path and how to install it, never a skipped run.
import { chromium } from 'playwright-core';

export const executablePath = process.env.CHROMIUM || '/usr/bin/chromium';
export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// ANGLE's back ends that draw WebGL 2 here: Vulkan on SwiftShader, and Mesa's GL (llvmpipe), which
// Chromium blocks for WebGL 2 unless told not to. CS_WEB_ANGLE picks one (swiftshader by default).
export const angleArgs = {
  swiftshader: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  'gl-egl': ['--use-angle=gl-egl', '--ignore-gpu-blocklist'],
};
export const angle = process.env.CS_WEB_ANGLE || 'swiftshader';
if (!angleArgs[angle]) throw new Error(`CS_WEB_ANGLE=${angle}: expected one of ${Object.keys(angleArgs).join(', ')}`);

export const argsFor = backEnd => [...angleArgs[backEnd], '--no-sandbox', '--autoplay-policy=user-gesture-required'];
export const chromiumArgs = argsFor(angle);

// A browser that cannot start is an error naming the path and how to install it.
async function starting(launch) {
  try {
    return await launch;
  } catch (e) {
    throw new Error(`Chromium cannot start (${executablePath}; scripts/setup.sh --tests installs Debian's chromium): ${e.message}`);
  }
}

export const launchChromium = (args = chromiumArgs) => starting(chromium.launch({ executablePath, args }));

// A browser with a profile on disk (DIR), as a player's is: only such a profile can install a web app
// (a throwaway context counts as private browsing). OPTIONS as for a context (the phone).
export const launchProfile = (dir, options = phone, args = chromiumArgs) =>
  starting(chromium.launchPersistentContext(dir, { ...options, executablePath, args }));
