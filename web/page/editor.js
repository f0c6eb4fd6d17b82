// The editor, CodeMirror: the script with its colours, its findings as underlines, hover,
// completion and the quick fixes, all from the language service. The page loads this part once
// a linked script's findings are shown.
import { autocompletion, completionKeymap } from '@codemirror/autocomplete';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { linter, lintKeymap, setDiagnostics } from '@codemirror/lint';
import { EditorSelection, EditorState, RangeSetBuilder, StateEffect, StateField } from '@codemirror/state';
import {
  Decoration, EditorView, ViewPlugin, drawSelection, highlightActiveLine, highlightSpecialChars,
  hoverTooltip, keymap, lineNumbers,
} from '@codemirror/view';

import { editorText, keysOf, sameKeys } from './script_text.js';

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

const candidateTypes = ['keyword', 'function', 'variable', 'constant', 'constant', 'variable'];

// Marks of the findings in a document.
function marksOf(doc, findings) {
  return findings.map((finding) => ({
    from: position(doc, finding.line, finding.from),
    to: position(doc, finding.line, finding.to),
    severity: finding.severity,
    message: `${finding.message} [${finding.code}]`,
    source: finding.code,
    actions: finding.fixes.map((fix) => ({ name: fix.title, apply: (v) => applyFix(v, fix) })),
  }));
}

const checked = StateEffect.define();

// An editor in parent holding text; onFindings(findings, keys) hears of each check's findings.
export function createEditor(parent, text, { service, texts, onFindings }) {
  // The document the module holds: the findings, the colours and the answers to hover and
  // completion all come from its analysis of the text as it stands.
  let analysed = null;
  function check(doc) {
    analysed = doc;
    // The lines joined as engineText joins them.
    const findings = service.analyse(doc.sliceString(0, doc.length, '\r\n'));
    return { findings, keys: keysOf(findings), doc };
  }
  // An edit of the document the module holds is sent as the edit alone.
  function checkEdit(tr) {
    if (analysed !== tr.startState.doc)
      return check(tr.newDoc);
    const before = tr.startState.doc;
    const edits = [];
    tr.changes.iterChanges((from, to, _fromB, _toB, inserted) => {
      const first = before.lineAt(from);
      const last = before.lineAt(to);
      edits.push([first.number - 1, from - first.from, last.number - 1, to - last.from, inserted.toString()]);
    });
    analysed = tr.newDoc;
    const findings = service.edit(edits);
    return { findings, keys: keysOf(findings), doc: tr.newDoc };
  }

  // The findings of the text as it stands, and their keys.
  const findingsField = StateField.define({
    create: (state) => check(state.doc),
    update(value, tr) {
      for (const effect of tr.effects) {
        if (effect.is(checked)) {
          // The document the edit made is the one the module holds, unless another was checked
          // since.
          if (analysed === effect.value.doc)
            analysed = tr.newDoc;
          return effect.value;
        }
      }
      return value;
    },
  });
  // Every edit is checked as it is made, and its new marks go with it in the same transaction:
  // the editor is updated once for both. Unchanged findings need no new marks: the editor maps
  // those it has through the edit.
  const checkEdits = EditorState.transactionExtender.of((tr) => {
    if (!tr.docChanged)
      return null;
    const now = checkEdit(tr);
    const effects = [checked.of(now)];
    if (!sameKeys(now.keys, tr.startState.field(findingsField).keys))
      effects.push(...setDiagnostics(tr.startState, marksOf(tr.newDoc, now.findings)).effects);
    return { effects };
  });

  const checker = ViewPlugin.fromClass(class {
    constructor(view) {
      this.marks = service.tokenKinds.map((kind) => Decoration.mark({ class: `tok-${kind}` }));
      this.decorations = this.colour(view);
      const { findings, keys } = view.state.field(findingsField);
      queueMicrotask(() => {
        view.dispatch(setDiagnostics(view.state, marksOf(view.state.doc, findings)));
        onFindings(findings, keys);
      });
    }

    update(update) {
      if (update.docChanged || update.viewportChanged)
        this.decorations = this.colour(update.view);
      const now = update.state.field(findingsField);
      if (now !== update.startState.field(findingsField))
        queueMicrotask(() => onFindings(now.findings, now.keys));
    }

    // The colours of the lines in view, from the module's lexer.
    colour(view) {
      const builder = new RangeSetBuilder();
      const doc = view.state.doc;
      if (doc !== analysed)
        check(doc);
      for (const { from, to } of view.visibleRanges) {
        const tokens = service.tokens(doc.lineAt(from).number - 1, doc.lineAt(to).number - 1);
        for (let i = 0; i < tokens.length; i += 4) {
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

  // What the language service says about the place, in one box: the findings there with their
  // repairs, the line that defines the label or variable there, the command's syntax and its
  // description in the page's language.
  const placeHover = hoverTooltip((view, pos) => {
    const line = view.state.doc.lineAt(pos);
    const hover = service.hover(line.number - 1, pos - line.from);
    if (!hover)
      return null;
    const part = (className, text) => {
      const div = document.createElement('div');
      div.className = className;
      div.textContent = text;
      return div;
    };
    return {
      pos: line.from + hover.from,
      end: line.from + hover.to,
      above: true,
      create() {
        const dom = document.createElement('div');
        dom.className = 'hover-box';
        for (const finding of hover.findings) {
          const shown = part(`hover-finding ${finding.severity}`, `${finding.message} [${finding.code}]`);
          for (const fix of finding.fixes) {
            const apply = document.createElement('button');
            apply.type = 'button';
            apply.className = 'fix';
            apply.textContent = (fix.applicability === 'certain' ? texts.fix : texts.suggestion) + fix.title;
            apply.addEventListener('click', () => applyFix(view, fix));
            shown.append(' ', apply);
          }
          dom.append(shown);
        }
        if (hover.definition) {
          const { place, text: defining } = hover.definition;
          dom.append(part('hover-definition', place ? `${place}\n${defining}` : defining));
        }
        if (hover.command) {
          const { name, syntax, description } = hover.command;
          dom.append(part('hover-syntax', syntax.trim() ? syntax : name),
            part('hover-description', description));
        }
        return { dom };
      },
    };
  });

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

  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc: text,
      extensions: [
        lineNumbers(), highlightSpecialChars(), history(), drawSelection(), highlightActiveLine(),
        findingsField, checkEdits, checker, placeHover,
        // The findings are in the place's own box, with the rest of what is known there.
        linter(null, { tooltipFilter: () => null }), autocompletion({ override: [complete] }),
        keymap.of([...defaultKeymap, ...historyKeymap, ...completionKeymap, ...lintKeymap]),
        EditorView.contentAttributes.of({ 'aria-label': texts.editor }),
        EditorState.phrases.of(texts.phrases),
        EditorState.lineSeparator.of('\n'),
        EditorView.clipboardInputFilter.of(editorText),
      ],
    }),
  });

  return {
    view,
    text: () => view.state.doc.toString(),
    setText: (newText) => view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: newText } }),
    // Selects a finding's place and shows it.
    show(finding) {
      const doc = view.state.doc;
      const from = position(doc, finding.line, finding.from);
      view.dispatch({
        selection: EditorSelection.range(from, position(doc, finding.line, finding.to)),
        effects: EditorView.scrollIntoView(from, { y: 'center' }),
      });
      view.focus();
    },
    applyFix(fix) {
      applyFix(view, fix);
      view.focus();
    },
  };
}
