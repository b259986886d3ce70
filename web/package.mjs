// Puts the built game into the site folder (build/web) as any static host can serve it:
//   - the script, wasm, data and icons under names that carry their content hash (cabinet-sort.<hash>.wasm),
//     so they can be cached for ever and a page only ever loads the files of its own build;
//   - index.html, sw.js (the service worker) and manifest.webmanifest under fixed names, told the build's
//     file names and its version (a hash of all of it);
//   - other files the page opens by name (NAME=PATH), as they are;
//   - beside every file, its brotli (.br) and gzip (.gz) forms; files of older builds are removed.
//
//   node web/package.mjs WEB_SRC_DIR BUILT_DIR ICONS_DIR SITE_DIR [NAME=PATH ...]
// (WEB_SRC_DIR holds index.html with its texts filled in (stage_page.py), sw.js and manifest.webmanifest; BUILT_DIR the compiler's
// cabinet-sort.js, .wasm and .data; ICONS_DIR the icons web_icons drew.)
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { promisify } from 'node:util';

const brotli = promisify(zlib.brotliCompress);
const gzip = promisify(zlib.gzip);

const hashed = ['cabinet-sort.js', 'cabinet-sort.wasm', 'cabinet-sort.data'];
const icons = ['icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'apple-touch-icon.png'];

const hashOf = bytes => crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 12);

// Replaces the one marked line of TEXT (FILE names it in the error) or fails.
function replaceOnce(text, marker, replacement, file) {
  const at = text.indexOf(marker);
  if (at < 0 || text.indexOf(marker, at + 1) >= 0) throw new Error(`${file}: expected "${marker}" exactly once`);
  return text.slice(0, at) + replacement + text.slice(at + marker.length);
}

async function writeCompressed(file) {
  const bytes = fs.readFileSync(file);
  const [br, gz] = await Promise.all([
    brotli(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }),
    gzip(bytes, { level: 9 }),
  ]);
  for (const [ext, data] of [['.br', br], ['.gz', gz]]) {
    fs.writeFileSync(file + ext + '.tmp', data);
    fs.renameSync(file + ext + '.tmp', file + ext);
  }
}

export async function packageSite({ webSrc, built, iconsDir, site, extras = {} }) {
  fs.mkdirSync(site, { recursive: true });
  const names = {};  // plain name -> hashed name
  const sources = {};
  for (const [dir, list] of [[built, hashed], [iconsDir, icons]]) {
    for (const name of list) {
      const file = path.join(dir, name);
      if (!fs.existsSync(file)) throw new Error(`${file} is missing`);
      const bytes = fs.readFileSync(file);
      const ext = path.extname(name);
      names[name] = `${path.basename(name, ext)}.${hashOf(bytes)}${ext}`;
      sources[names[name]] = bytes;
    }
  }
  const read = name => fs.readFileSync(path.join(webSrc, name), 'utf8');
  let manifest = read('manifest.webmanifest');
  for (const name of icons) manifest = manifest.replaceAll(`"${name}"`, `"${names[name]}"`);
  const extraText = Object.entries(extras).map(([name, file]) => name + hashOf(fs.readFileSync(file))).join();
  const version = hashOf(JSON.stringify(names) + extraText + read('index.html') + read('sw.js') + manifest);

  const files = { ...names };
  delete files['apple-touch-icon.png'];
  const page = replaceOnce(
    replaceOnce(read('index.html'), "const build = {version: 'dev', files: {}};",
      `const build = ${JSON.stringify({ version, files })};`, 'index.html'),
    'href="apple-touch-icon.png"', `href="${names['apple-touch-icon.png']}"`, 'index.html');
  const extraFiles = {};
  for (const [name, file] of Object.entries(extras)) {
    if (!fs.existsSync(file)) throw new Error(`${file} is missing`);
    extraFiles[name] = fs.readFileSync(file);
  }
  const cached = ['manifest.webmanifest', ...Object.keys(extraFiles), ...Object.values(names)];
  const worker = replaceOnce(read('sw.js'), "const BUILD = { version: 'dev', files: [] };",
    `const BUILD = ${JSON.stringify({ version, files: cached })};`, 'sw.js');

  const outputs = { ...sources, ...extraFiles, 'index.html': page, 'sw.js': worker, 'manifest.webmanifest': manifest };
  const keep = new Set();
  const compress = [];
  for (const [name, content] of Object.entries(outputs)) {
    const file = path.join(site, name);
    keep.add(name).add(name + '.br').add(name + '.gz');
    // A hashed name already there holds these bytes, and its compressed forms are written once.
    const fixed = !(name in sources);
    if (fixed || !fs.existsSync(file)) fs.writeFileSync(file, content);
    if (fixed || !fs.existsSync(file + '.br') || !fs.existsSync(file + '.gz')) compress.push(writeCompressed(file));
  }
  await Promise.all(compress);
  for (const name of fs.readdirSync(site))
    if (!keep.has(name) && fs.statSync(path.join(site, name)).isFile()) fs.rmSync(path.join(site, name));
  return { version, names };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [webSrc, built, iconsDir, site, ...rest] = process.argv.slice(2);
  const extras = Object.fromEntries(rest.map(a => [a.slice(0, a.indexOf('=')), a.slice(a.indexOf('=') + 1)]));
  if (!site || rest.some(a => a.indexOf('=') <= 0)) {
    console.error('usage: node web/package.mjs WEB_SRC_DIR BUILT_DIR ICONS_DIR SITE_DIR [NAME=PATH ...]');
    process.exit(2);
  }
  try {
    const { version } = await packageSite({ webSrc, built, iconsDir, site, extras });
    console.log(`package: build ${version} in ${site}`);
  } catch (e) {
    console.error(`package: ${e.message}`);
    process.exit(1);
  }
}
