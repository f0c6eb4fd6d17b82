// The editor, CodeMirror: the script with its colours, its findings as underlines, hover,
// completion and the quick fixes, all from the language service. The page loads this part once
// a linked script's findings are shown.
import { autocompletion, completionKeymap } from '@codemirror/autocomplete';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { linter, lintKeymap, setDiagnostics } from '@codemirror/lint';
import { EditorSelection, EditorState, RangeSetBuilder } from '@codemirror/state';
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

// An editor in parent holding text; onFindings(findings, keys) hears of each check's findings.
export function createEditor(parent, text, { service, texts, onFindings }) {
  // The keys of the findings the editor marks.
  let marked = [];

  function publish(view, findings) {
    const keys = keysOf(findings);
    // Unchanged findings need no new marks: the editor maps those it has through the edit.
    if (!sameKeys(keys, marked)) {
      const doc = view.state.doc;
      view.dispatch(setDiagnostics(view.state, findings.map((finding) => ({
        from: position(doc, finding.line, finding.from),
        to: position(doc, finding.line, finding.to),
        severity: finding.severity,
        message: `${finding.message} [${finding.code}]`,
        source: finding.code,
        actions: finding.fixes.map((fix) => ({ name: fix.title, apply: (v) => applyFix(v, fix) })),
      }))));
      marked = keys;
    }
    onFindings(findings, keys);
  }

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
      // The lines joined as engineText joins them.
      const findings = service.analyse(doc.sliceString(0, doc.length, '\r\n'));
      this.decorations = this.colour(view);
      queueMicrotask(() => {
        if (view.state.doc === doc)
          publish(view, findings);
      });
    }

    // The colours of the lines in view, from the module's lexer.
    colour(view) {
      const builder = new RangeSetBuilder();
      const doc = view.state.doc;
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
        checker, placeHover,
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
