// The script's text in the forms the page holds it, and what tells two lists of findings apart.

// The editor's lines are the engine's: LF ends one, a CR before it goes with it, and a lone CR
// stays inside its line.
export const editorText = (text) => text.replace(/\r\n/g, '\n');

// The text the module analyses: the editor's lines joined with CR LF, so that a CR that ends a
// line's own text stays in the line, as the engine reads it.
export const engineText = (text) => text.replace(/\n/g, '\r\n');

// A finding as a key: all it says, its place included. A finding that an edit left as it was
// is the same object, whose key is made once.
const keys = new WeakMap();
const keyOf = (finding) => {
  let key = keys.get(finding);
  if (key === undefined) {
    key = JSON.stringify(finding);
    keys.set(finding, key);
  }
  return key;
};
export const keysOf = (findings) => findings.map(keyOf);
export const sameKeys = (a, b) => a.length === b.length && a.every((key, i) => key === b[i]);
