// The page in headless Chromium, loaded from the built folder as a person would open it.
// Environment: QUORVANE_PAGE (the folder), QUORVANE (the program, for --check and --explain),
// QUORVANE_SAMPLES (a folder of real scripts, may be empty), CHROMIUM.
const assert = require('node:assert/strict');
const { execFileSync, spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, test } = require('node:test');
const { pathToFileURL } = require('node:url');
const puppeteer = require('puppeteer-core');

const pageUrl = pathToFileURL(path.join(process.env.QUORVANE_PAGE, 'index.html')).href;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-web-'));
let browser;
let page;

// A browser that asks for a language: headless Chromium gives pages the languages of
// --accept-lang, the window those of --lang.
async function launch(locale) {
  // A closed network: nothing in the browser may try to reach out.
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--lang=${locale}`, `--accept-lang=${locale}`];
  if (process.getuid && process.getuid() === 0)
    args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM, headless: true, userDataDir: fs.mkdtempSync(path.join(work, 'profile-')), args,
    protocolTimeout: 60000,
  });
}

// Closes a browser, or ends it when it does not close in time: the test must not hang on it.
async function close(instance) {
  const closing = instance?.close();
  await Promise.race([closing, new Promise((resolve) => setTimeout(resolve, 10000))]);
  instance?.process()?.kill('SIGKILL');
}

before(async () => {
  browser = await launch('zh-CN');
  page = await openPage();
});

after(async () => {
  await close(browser);
  fs.rmSync(work, { recursive: true, force: true });
});

async function openPage(url = pageUrl, instance = browser) {
  const tab = await instance.newPage();
  const failures = [];
  tab.on('pageerror', (error) => failures.push(error.message));
  tab.on('request', (request) => {
    if (!request.url().startsWith('file:') && !request.url().startsWith('data:') && !request.url().startsWith('blob:'))
      failures.push(`request to ${request.url()}`);
  });
  await tab.setViewport({ width: 1200, height: 800 });
  await tab.goto(url);
  await tab.waitForFunction(() => window.quorvanePage?.ready, { timeout: 20000 });
  tab.failures = failures;
  return tab;
}

// Until the findings list holds every entry: a long list makes some after the page is drawn.
const listDone = (tab) => tab.waitForFunction(() => !document.getElementById('findings').hasAttribute('aria-busy'));

// The link the page makes for a script.
async function linkFor(tab, script) {
  await clear(tab);
  await paste(tab, script);
  await tab.click('#link');
  await tab.waitForFunction(() => !document.getElementById('link-text').hidden);
  return tab.$eval('#link-text', (field) => field.value);
}

async function paste(tab, text) {
  await tab.click('.cm-content');
  await tab.evaluate((content) => {
    const data = new DataTransfer();
    data.setData('text/plain', content);
    document.querySelector('.cm-content').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

async function clear(tab) {
  await tab.evaluate(() => {
    const { view } = window.quorvanePage;
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: '' } });
  });
}

const listed = (tab) => tab.$$eval('#findings li[data-code]',
  (items) => items.map((item) => `${item.dataset.line} ${item.dataset.code}`));

const faulty = 'start:\nmovv eax, 1\njmp nowhere\nmov ebx, 1\nENDIF\n';
const faults = ['2 unknown-command', '3 missing-label', '5 stray-else-endif'];

test('a pasted script shows each finding as an underline and a list entry with its code', { timeout: 60000 }, async () => {
  await clear(page);
  await paste(page, faulty);
  await page.waitForFunction((n) => document.querySelectorAll('#findings li[data-code]').length === n, {}, faults.length);
  assert.deepEqual(await listed(page), faults);
  const underlined = await page.$$eval('.cm-lintRange-error, .cm-lintRange-warning', (ranges) => ranges.map((r) => r.textContent));
  assert.deepEqual(underlined, ['movv', 'nowhere', 'ENDIF']);
  const entries = await page.$$eval('#findings li[data-code] .finding', (buttons) => buttons.map((b) => b.textContent));
  for (const [i, fault] of faults.entries())
    assert.ok(entries[i].endsWith(`[${fault.split(' ')[1]}]`), entries[i]);
  assert.deepEqual(page.failures, []);
});

test('a finding in the list jumps to its place, and its code is explained as --explain does', { timeout: 60000 }, async () => {
  await page.click('#findings li[data-code="missing-label"] .finding');
  const selected = await page.evaluate(() => {
    const { view } = window.quorvanePage;
    const range = view.state.selection.main;
    return [view.state.sliceDoc(range.from, range.to), document.activeElement.classList.contains('cm-content')];
  });
  assert.deepEqual(selected, ['nowhere', true]);
  await page.click('#findings li[data-code="missing-label"] .explain');
  const shown = await page.$eval('#explanation', (panel) => panel.textContent);
  const explained = execFileSync(process.env.QUORVANE, ['--explain', 'missing-label'], { encoding: 'utf8' });
  assert.ok(shown.includes(explained.split('\n').slice(1).join('\n').trim()), shown);
});

// What the page's hover box shows at a place (a line and a column from 0), part by part; null
// when no box opens.
async function hoverAt(tab, line, column) {
  await tab.mouse.move(1, 1);
  await tab.waitForFunction(() => !document.querySelector('.cm-tooltip-hover'));
  const box = await tab.evaluate((l, c) => {
    const { view } = window.quorvanePage;
    const rect = view.coordsAtPos(view.state.doc.line(l + 1).from + c, 1);
    return { x: rect.left + 2, y: (rect.top + rect.bottom) / 2 };
  }, line, column);
  await tab.mouse.move(box.x, box.y);
  const tooltip = await tab.waitForSelector('.cm-tooltip-hover', { timeout: 1500 }).catch(() => null);
  if (!tooltip)
    return null;
  return tooltip.evaluate((node) => {
    const texts = (selector) => [...node.querySelectorAll(selector)].map((part) => part.textContent);
    return {
      // A finding's own text, without its repair buttons.
      findings: [...node.querySelectorAll('.hover-finding')].map((part) => part.firstChild.textContent),
      fixes: texts('.hover-finding .fix'),
      definition: texts('.hover-definition'),
      syntax: texts('.hover-syntax'),
      description: texts('.hover-description'),
    };
  });
}

// The language server's plain-text hover at each place of a script, asked in a language.
async function serverHovers(script, locale, places) {
  const server = spawn(process.env.QUORVANE, ['--lsp'], { stdio: ['pipe', 'pipe', 'ignore'] });
  let buffer = Buffer.alloc(0);
  const waiting = new Map();
  server.stdout.on('data', (data) => {
    buffer = Buffer.concat([buffer, data]);
    for (;;) {
      const head = buffer.indexOf('\r\n\r\n');
      if (head < 0)
        return;
      const length = Number(/Content-Length: (\d+)/i.exec(buffer.subarray(0, head).toString())[1]);
      if (buffer.length < head + 4 + length)
        return;
      const message = JSON.parse(buffer.subarray(head + 4, head + 4 + length).toString());
      buffer = buffer.subarray(head + 4 + length);
      if (message.id !== undefined && waiting.has(message.id))
        waiting.get(message.id)(message.result);
    }
  });
  let id = 0;
  const send = (message) => {
    const body = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...message }));
    server.stdin.write(`Content-Length: ${body.length}\r\n\r\n`);
    server.stdin.write(body);
  };
  const request = (method, params) => new Promise((resolve) => {
    waiting.set(++id, resolve);
    send({ id, method, params });
  });
  try {
    await request('initialize', {
      processId: null, rootUri: null, locale,
      capabilities: { textDocument: { hover: { contentFormat: ['plaintext'] } } },
    });
    send({ method: 'initialized', params: {} });
    const uri = 'file:///hover.txt';
    send({ method: 'textDocument/didOpen', params: { textDocument: { uri, languageId: 'ollyscript', version: 1, text: script } } });
    const answers = [];
    for (const [line, character] of places)
      answers.push(await request('textDocument/hover', { textDocument: { uri }, position: { line, character } }));
    await request('shutdown', null);
    send({ method: 'exit' });
    return answers.map((answer) => answer?.contents.value ?? null);
  } finally {
    server.stdin.end();
  }
}

// A finding with its repair, a label's use, a command word and a register, on which neither
// the page nor the server says anything.
const hovered = 'start:\nmovv eax, 1\njmp start\nmov ebx, 1\n';
const hoverPlaces = [[1, 1], [2, 6], [3, 1], [3, 5]];

// The page's hover says what the server's does at each place, in the page's language, each
// part as the server words it.
async function compareHovers(tab, locale) {
  await clear(tab);
  await paste(tab, hovered);
  const expected = await serverHovers(hovered, locale, hoverPlaces);
  const shown = [];
  for (const [i, [line, column]] of hoverPlaces.entries()) {
    const box = await hoverAt(tab, line, column);
    shown.push(box);
    assert.equal(box === null, expected[i] === null, `${line}:${column} ${expected[i]}`);
    if (!box)
      continue;
    const parts = [...box.findings.map((f) => f.replace(/ \[[a-z-]+\]$/, '')), ...box.definition, ...box.syntax, ...box.description];
    assert.ok(parts.length > 0);
    for (const part of parts)
      assert.ok(expected[i].includes(part), `${line}:${column}: "${part}" in "${expected[i]}"`);
  }
  await tab.mouse.move(1, 1);
  return shown;
}

test('hovering shows the findings, the definition and the command there, as the language server does', { timeout: 60000 }, async () => {
  const [finding, label, command] = await compareHovers(page, 'zh-CN');
  assert.deepEqual(finding.findings.map((f) => f.endsWith('[unknown-command]')), [true]);
  assert.deepEqual(finding.fixes, ['建议：改为 mov']);
  assert.deepEqual(label.definition, ['start:']);
  assert.deepEqual(label.findings, []);
  assert.match(command.syntax[0], /^MOV dest, src/);
  // The catalogue's own description on a Chinese page.
  assert.match(command.description[0], /[\u4e00-\u9fff]/);
  // The box's repair is the finding's.
  const box = await hoverAt(page, 1, 1);
  assert.ok(box);
  await page.click('.cm-tooltip-hover .fix');
  await page.waitForFunction(() => !document.querySelector('#findings li[data-code="unknown-command"]'));
  assert.equal(await page.evaluate(() => window.quorvanePage.view.state.doc.line(2).text), 'mov eax, 1');
  await page.mouse.move(1, 1);
});

test('completion offers what the language server offers', { timeout: 60000 }, async () => {
  await clear(page);
  await paste(page, 'start:\njmp st');
  await page.keyboard.down('Control');
  await page.keyboard.press('Space');
  await page.keyboard.up('Control');
  const options = await page.waitForSelector('.cm-tooltip-autocomplete', { timeout: 5000 });
  assert.deepEqual(await options.$$eval('li .cm-completionLabel', (labels) => labels.map((l) => l.textContent)), ['start']);
  // The editor's own words are the page's language too.
  assert.equal(await options.$eval('[role=listbox]', (list) => list.getAttribute('aria-label')), '补全');
  // The editor ignores a key pressed just as its list opens.
  await new Promise((resolve) => setTimeout(resolve, 200));
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => window.quorvanePage.view.state.doc.toString()), 'start:\njmp start');
});

test('a quick fix, certain or suggested, repairs the line and its finding goes', { timeout: 60000 }, async () => {
  // The code, the label the language service's applicability gives the fix, the repaired line.
  const cases = [
    ['unknown-command', '建议：改为 mov', 2, 'mov eax, 1'],
    ['register-case', '修复：改为 ebx', 3, 'mov ebx, 1'],
  ];
  for (const [code, label, line, repaired] of cases) {
    await clear(page);
    await paste(page, 'start:\nmovv eax, 1\nmov EBX, 1\n');
    const fix = await page.waitForSelector(`#findings li[data-code="${code}"] .fix`);
    assert.equal(await fix.evaluate((button) => button.textContent), label);
    await fix.click();
    await page.waitForFunction((c) => !document.querySelector(`#findings li[data-code="${c}"]`), {}, code);
    assert.equal(await page.evaluate((n) => window.quorvanePage.view.state.doc.line(n).text, line), repaired);
  }
});

async function openAndSave(tab, name, bytes, edit) {
  const file = path.join(work, name);
  fs.writeFileSync(file, bytes);
  const input = await tab.$('#file');
  await input.uploadFile(file);
  await tab.waitForFunction((n) => document.getElementById('status').textContent.includes(n), {}, name);
  if (edit)
    await tab.evaluate(edit);
  const downloads = fs.mkdtempSync(path.join(work, 'downloads-'));
  const session = await tab.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await tab.click('#save');
  const saved = path.join(downloads, name);
  for (let i = 0; i < 100 && !fs.existsSync(saved); ++i)
    await new Promise((resolve) => setTimeout(resolve, 50));
  return fs.readFileSync(saved);
}

test('a GBK file opens with its Chinese and saves back byte for byte, rare and invalid bytes too', { timeout: 60000 }, async () => {
  const files = [
    // "// 中文注释" and a log of "完成", CR LF
    ['chinese.txt', Buffer.from('2f2f20d6d0cec4d7a2cacd0d0a6d6f76206561782c20310d0a6c6f672022cde9b3c9220d0a', 'hex'), '// 中文注释'],
    // 0x80, 0xFF, a lead byte before a line break and at the end, the user-defined area, LF and CR
    ['rare.txt', Buffer.from('80ff810d0aaaa1fefe0a817f0d746578748100', 'hex'), '€\uF8F5\u2881'],
  ];
  for (const [name, bytes, start] of files) {
    const tab = await openPage();
    const saved = await openAndSave(tab, name, bytes);
    assert.ok((await tab.evaluate(() => window.quorvanePage.view.state.doc.toString())).startsWith(start));
    assert.equal(saved.toString('hex'), bytes.toString('hex'), name);
    await tab.close();
  }
});

test('a file dropped on the editor opens through code page 936', { timeout: 60000 }, async () => {
  const tab = await openPage();
  await tab.evaluate(() => {
    // "// 中文" and a stray lead byte
    const file = new File([new Uint8Array([0x2f, 0x2f, 0x20, 0xd6, 0xd0, 0xce, 0xc4, 0x81])], 'dropped.txt');
    const data = new DataTransfer();
    data.items.add(file);
    document.getElementById('editor-pane').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  });
  await tab.waitForFunction(() => document.getElementById('status').textContent.includes('dropped.txt'));
  assert.equal(await tab.evaluate(() => window.quorvanePage.view.state.doc.toString()), '// 中文\u2881');
  await tab.close();
});

test('an edit is saved in code page 936 and the rest of the file keeps its bytes', { timeout: 60000 }, async () => {
  const tab = await openPage();
  const bytes = Buffer.from('6d6f76206561782c20310d0a2f2f20810a72657400', 'hex');
  const saved = await openAndSave(tab, 'edited.txt', bytes, () => {
    const { view } = window.quorvanePage;
    view.dispatch({ changes: { from: 4, to: 7, insert: '中' } });
  });
  assert.equal(saved.toString('hex'), '6d6f7620d6d02c20310d0a2f2f20810a72657400');
  // A character that code page 936 has no code for is refused, with where it is.
  await tab.evaluate(() => {
    const { view } = window.quorvanePage;
    view.dispatch({ changes: { from: view.state.doc.line(2).to, insert: '😀' } });
  });
  await tab.click('#save');
  assert.match(await tab.$eval('#status', (s) => s.textContent), /第 2 行.*U\+1F600/);
  await tab.close();
});

test('a link carries the script in its fragment and opens the page with its findings', { timeout: 60000 }, async () => {
  const script = '// 链接\r\nmov eax, 1\nlog "😀"\n' + faulty;
  const link = await linkFor(page, script);
  assert.ok(link.startsWith(`${pageUrl}#script=`), link);
  const tab = await openPage(link);
  assert.equal(await tab.evaluate(() => window.quorvanePage.view.state.doc.toString()), script.replace(/\r\n/g, '\n'));
  // Listed and drawn before the editor was built, and marked in it once it was.
  assert.deepEqual(await listed(tab), faults.map((fault) => fault.replace(/^\d+/, (n) => String(Number(n) + 3))));
  const [drawn, built] = await tab.evaluate(() => ['findings shown', 'editor listed'].map((name) => performance.getEntriesByName(name)[0]?.startTime));
  assert.ok(drawn < built, `${drawn} ${built}`);
  await tab.waitForSelector('.cm-lintRange-error');
  const underlined = await tab.$$eval('.cm-lintRange-error, .cm-lintRange-warning', (ranges) => ranges.map((r) => r.textContent));
  assert.deepEqual(underlined, ['movv', 'nowhere', 'ENDIF']);
  assert.deepEqual(tab.failures, []);
  await tab.close();
});

test('a long list is made in two parts and stays in order through edits', { timeout: 60000 }, async () => {
  const lines = Array.from({ length: 80 }, (_, i) => (i % 2 ? 'movv eax, 1' : 'mov eax, 1'));
  await clear(page);
  // The second edit comes before the list has made all the entries of the first.
  const busy = await page.evaluate(async (text) => {
    const { view } = window.quorvanePage;
    view.dispatch({ changes: { from: 0, insert: text } });
    await new Promise((resolve) => queueMicrotask(resolve));
    const waiting = document.getElementById('findings').getAttribute('aria-busy');
    const line = view.state.doc.line(62);
    view.dispatch({ changes: { from: line.from, to: line.from + 4, insert: 'mov' } });
    return waiting;
  }, lines.join('\n'));
  assert.equal(busy, 'true');
  await listDone(page);
  const expected = lines.map((text, i) => (text.startsWith('movv') && i !== 61 ? `${i + 1} unknown-command` : null)).filter(Boolean);
  assert.equal(expected.length, 39);
  assert.deepEqual(await listed(page), expected);
});

test('after typing, deleting and undoing, the findings are those --check gives for the text', { timeout: 60000 }, async () => {
  await clear(page);
  await paste(page, 'start:\nmov eax, 1\n// \u{1F600} x\njmp start\n');
  const typeAt = async (line, column, keys) => {
    await page.evaluate((l, c) => {
      const { view } = window.quorvanePage;
      view.dispatch({ selection: { anchor: view.state.doc.line(l).from + c } });
      view.focus();
    }, line, column);
    for (const key of keys)
      await (key.length > 1 ? page.keyboard.press(key) : page.keyboard.type(key));
  };
  await typeAt(2, 3, ['v']);
  await typeAt(3, 5, ['Enter', 'j', 'm', 'p', ' ', 'n', 'o', 'w', 'h', 'e', 'r', 'e', 'Backspace']);
  await typeAt(1, 0, ['Delete', 'Delete']);
  await page.keyboard.down('Control');
  await page.keyboard.press('z');
  await page.keyboard.up('Control');
  await page.evaluate(() => {
    const { view } = window.quorvanePage;
    view.dispatch({ changes: [{ from: 0, to: 2, insert: 'st' }, { from: view.state.doc.length, insert: 'ENDIF\nx' }] });
  });
  await listDone(page);
  const text = await page.evaluate(() => window.quorvanePage.view.state.doc.toString());
  // The editor takes the space after the caret away with Enter.
  assert.equal(text, 'start:\nmovv eax, 1\n// \u{1F600}\njmp nowherx\njmp start\nENDIF\nx');
  const run = spawnSync(process.env.QUORVANE, ['--check', '--format=json', '-'], { input: text.replace(/\n/g, '\r\n'), encoding: 'utf8' });
  const expected = JSON.parse(run.stdout).map((f) => `${f.line} ${f.code}`);
  assert.ok(expected.length >= 3, run.stdout);
  await page.waitForFunction((n) => document.querySelectorAll('#findings li[data-code]').length === n, {}, expected.length);
  assert.deepEqual(await listed(page), expected);
});

test('the controls are named, the findings are a list, and Tab leaves the editor', { timeout: 60000 }, async () => {
  await clear(page);
  await paste(page, faulty);
  await page.waitForSelector('#findings li[data-code]');
  const tree = await page.accessibility.snapshot({ interestingOnly: false });
  const nodes = [];
  const walk = (node) => { nodes.push(node); (node.children || []).forEach(walk); };
  walk(tree);
  for (const name of ['打开…', '保存', '复制链接'])
    assert.ok(nodes.some((n) => n.role === 'button' && n.name === name), name);
  assert.ok(nodes.some((n) => n.role === 'textbox' && n.name === '脚本'));
  const list = nodes.find((n) => n.role === 'list' && n.name.startsWith('发现'));
  assert.ok(list, 'the findings list');
  assert.equal(list.children.filter((n) => n.role === 'listitem').length, faults.length);
  await page.focus('.cm-content');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.closest('.cm-editor') === null), true);
});

test('the page speaks the browser\'s language and asks the language service for it', { timeout: 120000 }, async () => {
  const { pageTexts } = await import(pathToFileURL(path.join(__dirname, '..', 'page', 'texts.js')).href);
  const explanations = [];
  const descriptions = [];
  for (const [locale, language] of [['zh-CN', 'zh'], ['en-US', 'en']]) {
    const texts = pageTexts([locale]);
    const instance = await launch(locale);
    try {
      const tab = await openPage(pageUrl, instance);
      const link = await linkFor(tab, faulty);
      const linked = await openPage(link, instance);
      assert.equal(await linked.evaluate(() => window.quorvanePage.service.language), language);
      // The page's own texts, from its table for the language.
      const own = await linked.evaluate(() => ({
        lang: document.documentElement.lang,
        title: document.title,
        explanation: document.getElementById('explanation-heading').textContent,
        noFindings: document.getElementById('no-findings').textContent,
        explain: [...document.querySelectorAll('#findings .explain')].map((b) => b.textContent),
      }));
      assert.deepEqual(own, {
        lang: texts.lang, title: texts.title, explanation: texts.explanation, noFindings: texts.noFindings,
        explain: faults.map(() => texts.explain),
      });
      const tree = await linked.accessibility.snapshot({ interestingOnly: false });
      const nodes = [];
      const walk = (node) => { nodes.push(node); (node.children || []).forEach(walk); };
      walk(tree);
      for (const name of [texts.open, texts.save, texts.link])
        assert.ok(nodes.some((n) => n.role === 'button' && n.name === name), name);
      assert.ok(nodes.some((n) => n.role === 'textbox' && n.name === texts.editor));
      assert.ok(nodes.some((n) => n.role === 'list' && n.name === texts.findings(faults.length)));
      // The findings and their repairs as --check gives them in that language.
      const run = spawnSync(process.env.QUORVANE, ['--check', '--format=json', `--lang=${language}`, '-'],
        { input: faulty, encoding: 'utf8' });
      const checked = JSON.parse(run.stdout);
      assert.deepEqual(await linked.$$eval('#findings .finding', (buttons) => buttons.map((b) => b.textContent)),
        checked.map((f) => texts.finding(f.line, f.message, f.code)));
      assert.deepEqual(await linked.$$eval('#findings .fix', (buttons) => buttons.map((b) => b.textContent)),
        checked.flatMap((f) => f.fixes.map((fix) => (fix.applicability === 'certain' ? texts.fix : texts.suggestion) + fix.title)));
      // An explanation as --explain gives it in that language.
      await linked.click('#findings li[data-code="missing-label"] .explain');
      const shown = await linked.$eval('#explanation', (panel) => panel.textContent);
      const explained = execFileSync(process.env.QUORVANE, ['--explain', 'missing-label', `--lang=${language}`], { encoding: 'utf8' });
      explanations.push(explained);
      assert.ok(shown.includes(explained.split('\n').slice(1).join('\n').trim()), shown);
      // Hovering: the command's description in that language, as the server gives it there.
      const [, , command] = await compareHovers(linked, locale);
      descriptions.push(command.description[0]);
      await linked.click('#link');
      await linked.waitForFunction(() => !document.getElementById('link-text').hidden);
      const status = await linked.$eval('#status', (s) => s.textContent);
      assert.equal(status, texts.linkCopied);
      if (language === 'en') {
        const words = [texts.title, texts.open, texts.save, texts.link, texts.linkText, texts.editor,
          texts.findings(2), texts.explanation, texts.noFindings, texts.explain, texts.fix, texts.suggestion,
          texts.finding(1, '', ''), texts.opened(''), texts.saved(''), texts.refused(0x1F600, 1), texts.linkCopied,
          texts.loadFailed, status, descriptions[1]];
        for (const word of words)
          assert.doesNotMatch(word, /[\u3000-\u9fff\uff00-\uffef]/, word);
      }
      await linked.close();
      await tab.close();
    } finally {
      await close(instance);
    }
  }
  // Otherwise the comparison above could not tell which language the service was asked for.
  assert.notEqual(explanations[0], explanations[1]);
  assert.notEqual(descriptions[0], descriptions[1]);
});

const samples = process.env.QUORVANE_SAMPLES;
test('the page finds what --check finds in the sample scripts', { skip: !samples && 'no sample scripts', timeout: 180000 }, async () => {
  const files = fs.readdirSync(samples).filter((name) => fs.statSync(path.join(samples, name)).isFile()).sort();
  assert.ok(files.length >= 60, `${files.length} sample scripts`);
  const tab = await openPage();
  const input = await tab.$('#file');
  for (const name of files) {
    const file = path.join(samples, name);
    // From standard input, as the page has it: no folder to find #inc files in.
    const run = spawnSync(process.env.QUORVANE, ['--check', '--format=json', '-'],
      { input: fs.readFileSync(file), encoding: 'utf8' });
    const expected = JSON.parse(run.stdout).map((f) => `${f.line} ${f.severity} ${f.code}`);
    // Opened as a person opens it, and read from the findings list.
    await input.uploadFile(file);
    await tab.waitForFunction((n) => document.getElementById('status').textContent.endsWith(n), {}, name);
    await listDone(tab);
    const actual = await tab.$$eval('#findings li[data-code]',
      (items) => items.map((item) => `${item.dataset.line} ${item.className} ${item.dataset.code}`));
    assert.deepEqual(actual, expected, name);
  }
  await tab.close();
});
