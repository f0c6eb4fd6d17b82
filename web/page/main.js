import { autocompletion, completionKeymap } from '@codemirror/autocomplete';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { lintKeymap, setDiagnostics } from '@codemirror/lint';
import { EditorSelection, EditorState, RangeSetBuilder } from '@codemirror/state';
import {
  Decoration, EditorView, ViewPlugin, drawSelection, highlightActiveLine, highlightSpecialChars,
  hoverTooltip, keymap, lineNumbers,
} from '@codemirror/view';

import { loadService } from './service.js';
import { pageTexts } from './texts.js';

const texts = pageTexts(navigator.languages);
const element = (id) => document.getElementById(id);
const status = (text) => { element('status').textContent = text; };

// The file as it was opened or last saved: a save keeps its bytes wherever the text is unchanged.
let original = new Uint8Array();
let fileName = 'script.txt';

// The editor's lines are the engine's: LF ends one, a CR before it goes with it, and a lone CR
// stays inside its line.
const editorText = (text) => text.replace(/\r\n/g, '\n');

function position(doc, line, column) {
  const at = doc.line(Math.min(line + 1, doc.lines));
  return Math.min(at.from + column, at.to);
}

function applyFix(view, fix) {
  const doc = view.state.doc;
  view.dispatch({
    changes: fix.edits.map((edit) => ({
      from: position(doc, edit.line, edit.from), to: position(doc, edit.line, edit.to), insert: editorText(edit.text),
    })),
  });
}

function showExplanation(code) {
  const explained = service.explain(code);
  const panel = element('explanation');
  // Script text and messages are shown as text, never as markup.
  panel.textContent = explained ? `${explained.code}\n${explained.summary}\n\n${explained.explanation}` : '';
  panel.focus();
}

function findingItem(view, finding) {
  const item = document.createElement('li');
  item.className = finding.severity;
  item.dataset.code = finding.code;
  item.dataset.line = finding.line + 1;
  const go = document.createElement('button');
  go.type = 'button';
  go.className = 'finding';
  go.textContent = `${texts.line(finding.line + 1)}：${finding.message} [${finding.code}]`;
  go.addEventListener('click', () => {
    const doc = view.state.doc;
    const from = position(doc, finding.line, finding.from);
    view.dispatch({
      selection: EditorSelection.range(from, position(doc, finding.line, finding.to)),
      effects: EditorView.scrollIntoView(from, { y: 'center' }),
    });
    view.focus();
  });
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
    apply.addEventListener('click', () => { applyFix(view, fix); view.focus(); });
    item.append(' ', apply);
  }
  return item;
}

// The keys of the findings the list shows, in its order.
let listed = [];

// Only the entries that changed are replaced: a keystroke changes one or two of a long list.
function listFindings(view, findings, keys) {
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
  const entries = document.createDocumentFragment();
  for (let i = head; i < keys.length - tail; ++i)
    entries.append(findingItem(view, findings[i]));
  list.insertBefore(entries, list.children[head] ?? null);
  listed = keys;
  element('no-findings').hidden = findings.length > 0;
  element('findings-heading').textContent = `${texts.findings}（${texts.findingsCount(findings.length)}）`;
}

function publish(view, findings) {
  // Unchanged findings need no new marks: the editor maps those it has through the edit.
  const keys = findings.map((finding) => JSON.stringify(finding));
  if (keys.length !== listed.length || keys.some((key, i) => key !== listed[i])) {
    const doc = view.state.doc;
    view.dispatch(setDiagnostics(view.state, findings.map((finding) => ({
      from: position(doc, finding.line, finding.from),
      to: position(doc, finding.line, finding.to),
      severity: finding.severity,
      message: `${finding.message} [${finding.code}]`,
      source: finding.code,
      actions: finding.fixes.map((fix) => ({ name: fix.title, apply: (v) => applyFix(v, fix) })),
    }))));
    listFindings(view, findings, keys);
  }
  if (window.quorvanePage.firstFindingsAt === undefined)
    window.quorvanePage.firstFindingsAt = performance.now();
}

let service;

// Every edit is checked at once: the findings, the colours and the answers to hover and
// completion all come from the module's analysis of the text as it stands.
const checker = ViewPlugin.fromClass(class {
  constructor(view) {
    this.marks = service.tokenKinds.map((kind) => Decoration.mark({ class: `tok-${kind}` }));
    this.check(view);
  }

  update(update) {
    if (update.docChanged)
      this.check(update.view);
    else if (update.viewportChanged)
      this.decorations = this.colour(update.view);
  }

  check(view) {
    const doc = view.state.doc;
    // Joined with CR LF, a CR that ends a line's own text stays in the line, as the engine
    // reads it; the lines are the same either way.
    const findings = service.analyse(doc.sliceString(0, doc.length, '\r\n'));
    this.tokens = service.tokens();
    this.decorations = this.colour(view);
    queueMicrotask(() => {
      if (view.state.doc === doc)
        publish(view, findings);
    });
  }

  colour(view) {
    const builder = new RangeSetBuilder();
    const doc = view.state.doc;
    const tokens = this.tokens;
    for (const { from, to } of view.visibleRanges) {
      const first = doc.lineAt(from).number - 1;
      const last = doc.lineAt(to).number - 1;
      let low = 0;
      let high = tokens.length / 4;
      while (low < high) {
        const middle = (low + high) >> 1;
        if (tokens[middle * 4] < first) low = middle + 1; else high = middle;
      }
      for (let i = low * 4; i < tokens.length && tokens[i] <= last; i += 4) {
        const line = doc.line(tokens[i] + 1);
        const start = Math.min(line.from + tokens[i + 1], line.to);
        const end = Math.min(start + tokens[i + 2], line.to);
        if (end > start)
          builder.add(start, end, this.marks[tokens[i + 3]]);
      }
    }
    return builder.finish();
  }
}, { decorations: (plugin) => plugin.decorations });

const commandHover = hoverTooltip((view, pos) => {
  const line = view.state.doc.lineAt(pos);
  const hover = service.hover(line.number - 1, pos - line.from);
  if (!hover)
    return null;
  return {
    pos: line.from + hover.from,
    end: line.from + hover.to,
    above: true,
    create() {
      const dom = document.createElement('div');
      dom.className = 'hover-box';
      const syntax = document.createElement('div');
      syntax.className = 'hover-syntax';
      syntax.textContent = hover.syntax || hover.name;
      const description = document.createElement('div');
      description.className = 'hover-description';
      description.textContent = hover.description;
      dom.append(syntax, description);
      return { dom };
    },
  };
});

const candidateTypes = ['keyword', 'function', 'variable', 'constant', 'constant', 'variable'];

function complete(context) {
  const line = context.state.doc.lineAt(context.pos);
  const answer = service.complete(line.number - 1, context.pos - line.from);
  if (!answer || (!context.explicit && answer.from === answer.to))
    return null;
  return {
    from: line.from + answer.from,
    to: line.from + answer.to,
    filter: false,
    options: answer.items.map((item) => ({
      label: item.label, detail: item.detail, type: candidateTypes[item.kind],
    })),
  };
}

function setText(view, text) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
}

async function openFile(view, file) {
  original = new Uint8Array(await file.arrayBuffer());
  fileName = file.name;
  setText(view, service.open(original));
  status(texts.opened(file.name));
}

function saveFile(view) {
  const result = service.save(original, view.state.doc.toString());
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
  return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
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
  document.documentElement.lang = texts.lang;
  document.title = texts.title;
  element('open').textContent = texts.open;
  element('save').textContent = texts.save;
  element('link').textContent = texts.link;
  element('link-text').setAttribute('aria-label', texts.linkText);
  element('explanation-heading').textContent = texts.explanation;
  element('no-findings').textContent = texts.noFindings;
  element('findings-heading').textContent = `${texts.findings}（${texts.findingsCount(0)}）`;
  element('explanation').setAttribute('aria-labelledby', 'explanation-heading');
  window.quorvanePage = {};
  try {
    service = await loadService();
  } catch (error) {
    status(`${texts.loadFailed}: ${error}`);
    return;
  }
  const fromLink = await scriptFromLink(location.hash);
  const view = new EditorView({
    parent: element('editor-pane'),
    state: EditorState.create({
      doc: editorText(fromLink ?? ''),
      extensions: [
        lineNumbers(), highlightSpecialChars(), history(), drawSelection(), highlightActiveLine(),
        checker, commandHover, autocompletion({ override: [complete] }),
        keymap.of([...defaultKeymap, ...historyKeymap, ...completionKeymap, ...lintKeymap]),
        EditorView.contentAttributes.of({ 'aria-label': texts.editor }),
        EditorState.lineSeparator.of('\n'),
        EditorView.clipboardInputFilter.of(editorText),
      ],
    }),
  });
  window.quorvanePage.view = view;
  window.quorvanePage.service = service;

  const picker = element('file');
  element('open').addEventListener('click', () => picker.click());
  picker.addEventListener('change', () => {
    if (picker.files.length)
      openFile(view, picker.files[0]);
    picker.value = '';
  });
  const pane = element('editor-pane');
  pane.addEventListener('dragover', (event) => { event.preventDefault(); pane.classList.add('dropping'); });
  pane.addEventListener('dragleave', () => pane.classList.remove('dropping'));
  pane.addEventListener('drop', (event) => {
    event.preventDefault();
    pane.classList.remove('dropping');
    if (event.dataTransfer.files.length)
      openFile(view, event.dataTransfer.files[0]);
  });
  element('save').addEventListener('click', () => saveFile(view));
  element('link').addEventListener('click', async () => {
    const link = await scriptLink(view.state.doc.toString());
    window.history.replaceState(null, '', link);
    const field = element('link-text');
    field.hidden = false;
    field.value = link;
    field.select();
    status(texts.linkCopied);
  });
  window.addEventListener('hashchange', async () => {
    const text = await scriptFromLink(location.hash);
    if (text !== null && editorText(text) !== view.state.doc.toString())
      setText(view, editorText(text));
  });
  window.quorvanePage.ready = true;
}

start();
