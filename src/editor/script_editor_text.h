#pragma once

#include <string>
#include <string_view>

class QPlainTextEdit;

namespace quorvane {

// The script editor shows every line break alike; the break that ended each line when the
// script was read (CR LF, LF or CR) is kept beside the text, so that the script comes back
// with the same bytes. A break typed, pasted or inserted by the program is CR LF.
//
// Enter in the middle of a line splits it: the new break before the caret is CR LF, and the
// line's own break stays behind the second part. Joining two lines removes the break
// between them and keeps the one behind the second. Undo and redo bring back the breaks as
// they were.

// The editor's whole text, each line followed by its own break (none after the last).
std::string editorScript(const QPlainTextEdit *editor);

// Replaces the editor's whole text, as setPlainText does: caret at the start, no undo
// history, not modified. A new text that only adds CR LF lines at the end is appended rather
// than rebuilt block by block, which keeps a double-click into a long script fast.
void setEditorScript(QPlainTextEdit *editor, std::string_view script);

} // namespace quorvane
