// The page's one way into the language service module: every call into the C interface is
// here, so that the rest of the page never sees the module's memory.
import createQuorvaneService from 'quorvane-service';

const encoder = new TextEncoder();
// A UTF-8 mark at a script's start is part of the script: the language service reports it.
const decoder = new TextDecoder('utf-8', { ignoreBOM: true });

// The module's bytes are in the page itself, as base64 in an inert script element: a page opened
// from disk can fetch no file beside it.
function moduleBytes() {
  const text = document.getElementById('quorvane-module').textContent;
  if (Uint8Array.fromBase64)
    return Uint8Array.fromBase64(text);
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

// The service, speaking the language of a locale name from now on. The module is compiled and
// instantiated at once, not in tasks of their own: the page is drawn only once it has findings.
export async function loadService(locale) {
  const module = new WebAssembly.Module(moduleBytes());
  const m = await createQuorvaneService({
    instantiateWasm(imports, receive) {
      const instance = new WebAssembly.Instance(module, imports);
      receive(instance, module);
      return instance.exports;
    },
  });
  const resultBytes = (pointer) => m.HEAPU8.slice(pointer, pointer + m._qv_result_size());
  const resultText = (pointer) => decoder.decode(resultBytes(pointer));
  const resultJson = (pointer) => JSON.parse(resultText(pointer));
  // Copies bytes into the module for the length of one call.
  const withBytes = (bytes, call) => {
    const pointer = m._malloc(Math.max(bytes.length, 1));
    m.HEAPU8.set(bytes, pointer);
    try {
      return call(pointer, bytes.length);
    } finally {
      m._free(pointer);
    }
  };
  const withText = (text, call) => withBytes(encoder.encode(text), call);
  const tokenKinds = resultJson(m._qv_token_kinds());
  const language = withText(locale + '\0', (p) => resultText(m._qv_set_language(p)));
  let analysed = { text: null, findings: [] };
  // The findings of the module's text, of which it sends those that changed.
  const splice = ({ head, tail, findings }) => {
    const was = analysed.findings;
    return [...was.slice(0, head), ...findings, ...was.slice(was.length - tail)];
  };

  return {
    tokenKinds,
    // The language of the findings and explanations: "zh" or "en".
    language,
    // A file's bytes as the editor holds them: decoded as the desktop decodes code page 936,
    // each line break one LF, a lone CR kept inside its line as the engine keeps it.
    open: (bytes) => withBytes(bytes, (p, n) => resultText(m._qv_open(p, n))),
    // The bytes to write for the edited text, or {refused: {character, line}}.
    save: (original, text) => withBytes(original, (p, n) => withText(text, (t, tn) => {
      const pointer = m._qv_save(p, n, t, tn);
      return pointer ? { bytes: resultBytes(pointer) } : { refused: resultJson(m._qv_refusal()) };
    })),
    // Analyses the text and keeps it for tokens, hover and completion: its findings. The text
    // last analysed is not analysed again: the module holds it still. The module sends only the
    // findings that changed; the others are the same objects as before.
    analyse: (text) => {
      if (text !== analysed.text)
        analysed = { text, findings: splice(withText(text, (p, n) => resultJson(m._qv_analyse(p, n)))) };
      return analysed.findings;
    },
    // Edits the text the module holds and analyses it, as analyse does: each edit is
    // [first line, its column, last line, its column, the text put there], in order, with the
    // places in the text before.
    edit: (edits) => {
      const findings = splice(withText(JSON.stringify(edits), (p, n) => resultJson(m._qv_edit(p, n))));
      analysed = { text: null, findings };
      return findings;
    },
    // Four numbers a token of lines first to last: line, start, length, kind.
    tokens: (first, last) => {
      const pointer = m._qv_tokens(first, last);
      return new Int32Array(m.HEAPU8.slice(pointer, pointer + m._qv_result_size()).buffer);
    },
    hover: (line, column) => resultJson(m._qv_hover(line, column)),
    complete: (line, column) => resultJson(m._qv_complete(line, column)),
    explain: (code) => withText(code + '\0', (p) => resultJson(m._qv_explain(p))),
  };
}
