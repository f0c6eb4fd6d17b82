// The page's figures in headless Chromium: its size, compressed as a static host serves it,
// the time from loading a 10,000-line script to its first findings, and one keystroke's
// re-check on it. Run by bench/run after the web preset's build:
//   NODE_PATH=<npm folder>/node_modules node bench/web_bench.cjs <page folder> <service.js> <scripts folder>
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { pathToFileURL } = require('node:url');
const puppeteer = require('puppeteer-core');

const [pageDir, serviceJs, scriptsDir] = process.argv.slice(2);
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

(async () => {
  const pageFiles = fs.readdirSync(pageDir).map((name) => path.join(pageDir, name));
  const raw = pageFiles.reduce((sum, file) => sum + fs.statSync(file).size, 0);
  const compressed = pageFiles.reduce((sum, file) => sum + gzipped(file), 0);
  console.log(`module (SINGLE_FILE): ${kib(fs.statSync(serviceJs).size)}, gzip -9 ${kib(gzipped(serviceJs))}`);
  console.log(`page with editor: ${kib(raw)}, gzip -9 ${kib(compressed)}`);

  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-web-bench-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid() === 0)
    args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || 'chromium', headless: true, userDataDir: work, args,
  });
  try {
    const text = script();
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
    for (let i = 0; i < 11; ++i) {
      const tab = await browser.newPage();
      await tab.goto(link);
      await tab.waitForFunction(() => window.quorvanePage?.firstFindingsAt !== undefined);
      fresh.push(await tab.evaluate(() => window.quorvanePage.firstFindingsAt));
      await tab.close();
    }
    console.log(`10,000 lines, load to first findings in a new tab: median ${median(fresh).toFixed(0)} ms of ${fresh.length}`);
    // ...and again and again in one tab, whose renderer is running, and whose browser may
    // keep the script's compiled code.
    const loads = [];
    const tab = await browser.newPage();
    for (let i = 0; i < 11; ++i) {
      await tab.goto('about:blank');
      await tab.goto(link);
      await tab.waitForFunction(() => window.quorvanePage?.firstFindingsAt !== undefined);
      loads.push(await tab.evaluate(() => window.quorvanePage.firstFindingsAt));
    }
    await tab.close();
    console.log(`10,000 lines, load to first findings in the same tab: median ${median(loads).toFixed(0)} ms of ${loads.length}`);

    const keystrokes = await page.evaluate(async () => {
      const { view, service } = window.quorvanePage;
      const times = [];
      const alone = [];
      for (let i = 0; i < 31; ++i) {
        const at = view.state.doc.line(5000 + i).from;
        const start = performance.now();
        view.dispatch({ changes: { from: at, insert: 'x' }, userEvent: 'input.type' });
        await new Promise((resolve) => setTimeout(resolve, 0));
        times.push(performance.now() - start);
        const text = view.state.doc.toString();
        const before = performance.now();
        service.analyse(text);
        service.tokens();
        alone.push(performance.now() - before);
      }
      return { times, alone };
    });
    console.log(`10,000 lines, one keystroke until its findings are shown: median ${median(keystrokes.times).toFixed(1)} ms of 31`);
    console.log(`  of which the module's analysis and tokens: median ${median(keystrokes.alone).toFixed(1)} ms`);
  } finally {
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
})();
