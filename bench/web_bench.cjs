// The page's figures in headless Chromium: its size, compressed as a static host serves it,
// the time from loading a 10,000-line script to its first findings, and one keystroke's
// re-check on it. Run by bench/run after the web preset's build:
//   NODE_PATH=<npm folder>/node_modules node bench/web_bench.cjs <page folder> <service.js> <scripts folder> [--keystroke]
// where the module, service.wasm, is beside its loader service.js; --keystroke measures the
// keystroke alone.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { pathToFileURL } = require('node:url');
const puppeteer = require('puppeteer-core');

const [pageDir, serviceJs, scriptsDir, only] = process.argv.slice(2);
const keystrokeOnly = only === '--keystroke';
const serviceWasm = serviceJs.replace(/\.js$/, '.wasm');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kib = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;
const gzipped = (file) => zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;

// Real scripts one after the other until there are 10,000 lines.
function script() {
  const lines = [];
  const files = fs.readdirSync(scriptsDir).sort();
  while (lines.length < 10000) {
    for (const name of files) {
      const text = new TextDecoder('gbk').decode(fs.readFileSync(path.join(scriptsDir, name)));
      lines.push(...text.split(/\r\n|\r|\n/));
    }
  }
  return lines.slice(0, 10000).join('\n');
}

// Chromium as the suite finds it: CHROMIUM, else the first chromium on the PATH.
function chromium() {
  if (process.env.CHROMIUM)
    return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      if (fs.existsSync(file))
        return file;
    }
  }
  throw new Error('no chromium on the PATH; set CHROMIUM');
}

// The marks the page sets as it starts, in milliseconds from the start of the navigation:
// "findings listed" and "findings shown" (in the page, and drawn), "editor listed" and
// "editor shown" (the script in the editor with its underlines).
const marks = (tab) => tab.evaluate(() => Object.fromEntries(
  performance.getEntriesByType('mark').map((mark) => [mark.name, mark.startTime])));
const settled = (tab) => tab.waitForFunction(() => performance.getEntriesByName('editor shown').length > 0);
const figures = ['findings listed', 'findings shown', 'editor listed', 'editor shown'];
const report = (what, loads) => console.log(`${what}: ${figures.map((name) =>
  `${name} ${median(loads.map((load) => load[name])).toFixed(0)} ms`).join(', ')} (medians of ${loads.length})`);

async function launch(locale, work) {
  // Headless Chromium gives pages the languages of --accept-lang.
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--lang=${locale}`, `--accept-lang=${locale}`];
  if (process.getuid() === 0)
    args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: chromium(), headless: true, userDataDir: fs.mkdtempSync(path.join(work, 'profile-')), args,
  });
}

(async () => {
  const pageFiles = fs.readdirSync(pageDir).map((name) => path.join(pageDir, name));
  const raw = pageFiles.reduce((sum, file) => sum + fs.statSync(file).size, 0);
  const compressed = pageFiles.reduce((sum, file) => sum + gzipped(file), 0);
  console.log(`module (wasm): ${kib(fs.statSync(serviceWasm).size)}, gzip -9 ${kib(gzipped(serviceWasm))}; its loader ${kib(fs.statSync(serviceJs).size)}`);
  console.log(`page with module and editor (${pageFiles.map((file) => path.basename(file)).join(', ')}): ${kib(raw)}, gzip -9 ${kib(compressed)}`);

  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-web-bench-'));
  const text = script();
  try {
    for (const locale of keystrokeOnly ? ['zh-CN'] : ['zh-CN', 'en-US']) {
      const browser = await launch(locale, work);
      try {
        const page = await browser.newPage();
        await page.goto(pathToFileURL(path.join(pageDir, 'index.html')).href);
        await page.waitForFunction(() => window.quorvanePage?.ready);
        // The link the page itself makes for the script.
        await page.evaluate((t) => {
          const { view } = window.quorvanePage;
          view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: t } });
        }, text);
        await page.click('#link');
        await page.waitForFunction(() => !document.getElementById('link-text').hidden);
        const link = await page.$eval('#link-text', (field) => field.value);

        // Each load in a new tab, which starts a renderer process for it...
        const fresh = [];
        for (let i = 0; i < (keystrokeOnly ? 0 : 21); ++i) {
          const tab = await browser.newPage();
          await tab.goto(link);
          await settled(tab);
          fresh.push(await marks(tab));
          await tab.close();
        }
        if (!keystrokeOnly)
          report(`${locale}, 10,000 lines, load in a new tab`, fresh);
        if (locale !== 'zh-CN')
          continue;
        // ...and again and again in one tab, whose renderer is running, and whose browser may
        // keep the script's compiled code.
        const loads = [];
        const tab = await browser.newPage();
        for (let i = 0; i < (keystrokeOnly ? 0 : 11); ++i) {
          await tab.goto('about:blank');
          await tab.goto(link);
          await settled(tab);
          loads.push(await marks(tab));
        }
        await tab.close();
        if (!keystrokeOnly)
          report(`${locale}, 10,000 lines, loaded again in the same tab`, loads);

        const keystrokes = await page.evaluate(async () => {
          const { view, service } = window.quorvanePage;
          const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
          const listed = [];
          const shown = [];
          for (let i = 0; i < 31; ++i) {
            const at = view.state.doc.line(5000 + i).from;
            view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
            await frame();
            const start = performance.now();
            view.dispatch({ changes: { from: at, insert: 'x' }, userEvent: 'input.type' });
            // The list is updated in a microtask of the edit's; a task would wait for the frame.
            await null;
            listed.push(performance.now() - start);
            await frame();
            shown.push(performance.now() - start);
          }
          // The module's share of such a keystroke: the edit of its text, the analysis and the
          // tokens of the lines in view (the module's text is then no longer the editor's).
          const alone = [];
          const doc = view.state.doc;
          const first = doc.lineAt(view.viewport.from).number;
          const last = doc.lineAt(view.viewport.to).number;
          for (let i = 0; i < 31; ++i) {
            const line = first + (i % (last - first));
            const before = performance.now();
            service.edit([[line, 0, line, 0, 'y']]);
            service.tokens(first - 1, last - 1);
            alone.push(performance.now() - before);
          }
          return { listed, shown, alone };
        });
        console.log(`10,000 lines, one keystroke until its findings are in the page: median ${median(keystrokes.listed).toFixed(1)} ms of 31, drawn: ${median(keystrokes.shown).toFixed(1)} ms`);
        console.log(`  the module's share, the edit, its analysis and the tokens of the lines in view: median ${median(keystrokes.alone).toFixed(1)} ms`);
      } finally {
        await browser.close();
      }
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
})();
