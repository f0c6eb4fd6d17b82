// The page: its texts, the module, the findings list and the toolbar. The editor is loaded
// once a linked script's findings are shown, so that its code is not set up before them.
import { editorText, engineText, keysOf, sameKeys } from './script_text.js';
import { loadService } from './service.js';
import { pageTexts } from './texts.js';

const texts = pageTexts(navigator.languages);
const element = (id) => document.getElementById(id);
const status = (text) => { element('status').textContent = text; };

// The file as it was opened or last saved: a save keeps its bytes wherever the text is unchanged.
let original = new Uint8Array();
let fileName = 'script.txt';

let service;
// The editor, once it is built: a linked script's findings are listed before it.
let editor = null;

function showExplanation(code) {
  const explained = service.explain(code);
  const panel = element('explanation');
  // Script text and messages are shown as text, never as markup.
  panel.textContent = explained ? `${explained.code}\n${explained.summary}\n\n${explained.explanation}` : '';
  panel.focus();
}


function findingItem(finding) {
  const item = document.createElement('li');
  item.className = finding.severity;
  item.dataset.code = finding.code;
  item.dataset.line = finding.line + 1;
  const go = document.createElement('button');
  go.type = 'button';
  go.className = 'finding';
  go.textContent = texts.finding(finding.line + 1, finding.message, finding.code);
  go.addEventListener('click', () => editor?.show(finding));
  const explain = document.createElement('button');
  explain.type = 'button';
  explain.className = 'explain';
  explain.textContent = texts.explain;
  explain.setAttribute('aria-label', `${texts.explain} ${finding.code}`);
  explain.addEventListener('click', () => showExplanation(finding.code));
  item.append(go, ' ', explain);
  for (const fix of finding.fixes) {
    const apply = document.createElement('button');
    apply.type = 'button';
    apply.className = 'fix';
    apply.textContent = (fix.applicability === 'certain' ? texts.fix : texts.suggestion) + fix.title;
    apply.addEventListener('click', () => editor?.applyFix(fix));
    item.append(' ', apply);
  }
  return item;
}

// Resolves once the page has been drawn with what it holds now: in the first task after the
// frame, ahead of the tasks already waiting where the browser lets a page say so.
const afterFrame = (resolve) => (globalThis.scheduler?.postTask
  ? scheduler.postTask(resolve, { priority: 'user-blocking' }) : setTimeout(resolve));
const drawn = () => new Promise((resolve) => requestAnimationFrame(() => afterFrame(resolve)));

// The first time something is shown: marked when it is in the page and when it has been drawn.
function markFirst(name) {
  if (performance.getEntriesByName(`${name} listed`).length)
    return;
  performance.mark(`${name} listed`);
  drawn().then(() => performance.mark(`${name} shown`));
}

// The keys of the findings the list shows, in its order.
let listed = [];
// Entries still to be made, after the page has been drawn: what they show and where they go.
let deferred = null;
// About a screenful of entries is made at once; a long list's others wait until the page has
// been drawn, so that they do not hold up the first ones.
const firstEntries = 25;

function makeEntries(findings, from, to, before) {
  const entries = document.createDocumentFragment();
  for (let i = from; i < to; ++i)
    entries.append(findingItem(findings[i]));
  element('findings').insertBefore(entries, before);
}

function makeDeferredEntries() {
  if (!deferred)
    return;
  const { findings, from, to, before } = deferred;
  deferred = null;
  makeEntries(findings, from, to, before);
  element('findings').removeAttribute('aria-busy');
}

// Only the entries that changed are replaced: a keystroke changes one or two of a long list.
function listFindings(findings, keys = keysOf(findings)) {
  element('findings-heading').textContent = texts.findings(findings.length);
  element('no-findings').hidden = findings.length > 0;
  if (sameKeys(keys, listed))
    return;
  makeDeferredEntries();
  const list = element('findings');
  let head = 0;
  while (head < keys.length && head < listed.length && keys[head] === listed[head])
    ++head;
  let tail = 0;
  while (tail < keys.length - head && tail < listed.length - head
         && keys[keys.length - 1 - tail] === listed[listed.length - 1 - tail])
    ++tail;
  for (let i = listed.length - tail - 1; i >= head; --i)
    list.children[i].remove();
  const before = list.children[head] ?? null;
  const end = keys.length - tail;
  const now = Math.min(end, head + firstEntries);
  makeEntries(findings, head, now, before);
  if (now < end) {
    deferred = { findings, from: now, to: end, before };
    list.setAttribute('aria-busy', 'true');
    drawn().then(makeDeferredEntries);
  }
  listed = keys;
  markFirst('findings');
}

async function openFile(file) {
  original = new Uint8Array(await file.arrayBuffer());
  fileName = file.name;
  editor.setText(service.open(original));
  status(texts.opened(file.name));
}

function saveFile() {
  const result = service.save(original, editor.text());
  if (result.refused) {
    status(texts.refused(result.refused.character, result.refused.line));
    return;
  }
  original = result.bytes;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([result.bytes], { type: 'application/octet-stream' }));
  link.download = fileName;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  status(texts.saved(fileName));
}

// The script travels in the link's fragment, deflated: a browser sends no fragment to a server.
async function transform(bytes, stream) {
  const source = new ReadableStream({ start(controller) { controller.enqueue(bytes); controller.close(); } });
  return new Uint8Array(await new Response(source.pipeThrough(stream)).arrayBuffer());
}

async function scriptLink(text) {
  const bytes = await transform(new TextEncoder().encode(text), new CompressionStream('deflate-raw'));
  let binary = '';
  for (const byte of bytes)
    binary += String.fromCharCode(byte);
  const encoded = btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  return `${location.href.split('#')[0]}#script=${encoded}`;
}

async function scriptFromLink(hash) {
  const match = /^#script=([A-Za-z0-9_-]*)$/.exec(hash);
  if (!match)
    return null;
  try {
    const binary = atob(match[1].replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    return new TextDecoder().decode(await transform(bytes, new DecompressionStream('deflate-raw')));
  } catch {
    return null;
  }
}

async function start() {
  window.quorvanePage = {};
  const linked = scriptFromLink(location.hash);
  document.documentElement.lang = texts.lang;
  document.title = texts.title;
  element('open').textContent = texts.open;
  element('save').textContent = texts.save;
  element('link').textContent = texts.link;
  element('link-text').setAttribute('aria-label', texts.linkText);
  element('explanation-heading').textContent = texts.explanation;
  element('no-findings').textContent = texts.noFindings;
  element('findings-heading').textContent = texts.findings(0);
  element('explanation').setAttribute('aria-labelledby', 'explanation-heading');
  try {
    service = await loadService(texts.lang);
  } catch (error) {
    status(`${texts.loadFailed}: ${error}`);
    return;
  }
  performance.mark('module ready');
  const text = editorText((await linked) ?? '');
  // A linked script's findings are listed, and drawn, before its editor is built: they are what
  // the page is for, and building the editor of a long script takes about as long again.
  if (text && document.visibilityState === 'visible') {
    listFindings(service.analyse(engineText(text)));
    await drawn();
  }
  const { createEditor } = await import('./editor.js');
  editor = createEditor(element('editor-pane'), text, {
    service, texts,
    onFindings(findings, keys) {
      listFindings(findings, keys);
      markFirst('editor');
    },
  });
  window.quorvanePage.view = editor.view;
  window.quorvanePage.service = service;
  const picker = element('file');
  element('open').addEventListener('click', () => picker.click());
  picker.addEventListener('change', () => {
    if (picker.files.length)
      openFile(picker.files[0]);
    picker.value = '';
  });
  const pane = element('editor-pane');
  pane.addEventListener('dragover', (event) => { event.preventDefault(); pane.classList.add('dropping'); });
  pane.addEventListener('dragleave', () => pane.classList.remove('dropping'));
  pane.addEventListener('drop', (event) => {
    event.preventDefault();
    pane.classList.remove('dropping');
    if (event.dataTransfer.files.length)
      openFile(event.dataTransfer.files[0]);
  });
  element('save').addEventListener('click', saveFile);
  element('link').addEventListener('click', async () => {
    const link = await scriptLink(editor.text());
    window.history.replaceState(null, '', link);
    const field = element('link-text');
    field.hidden = false;
    field.value = link;
    field.select();
    status(texts.linkCopied);
  });
  window.addEventListener('hashchange', async () => {
    const text = await scriptFromLink(location.hash);
    if (text !== null && editorText(text) !== editor.text())
      editor.setText(editorText(text));
  });
  window.quorvanePage.ready = true;
}

start();
