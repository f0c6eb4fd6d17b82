;;; quorvane.el --- OllyScript scripts through quorvane --lsp and Eglot  -*- lexical-binding: t; -*-

;;; Commentary:

;; A major mode for *.osc scripts, which are read and written as GBK (code page 936), and an
;; Eglot entry that starts `quorvane --lsp' for them.  Load this file, then M-x eglot in a
;; script, or add `eglot-ensure' to `ollyscript-mode-hook'.
;;
;; Comments are coloured where the engine takes them: it reads a script line by line, so each
;; comment runs to the end of its line, and a line inside /* */ is a comment as a whole.

;;; Code:

(require 'eglot)

(defgroup quorvane nil
  "OllyScript scripts through quorvane --lsp."
  :group 'languages)

(defcustom quorvane-program "quorvane"
  "The quorvane program, found on `exec-path' unless a full path is given."
  :type 'string)

(defcustom quorvane-catalogue nil
  "A catalogue file for the server; nil for Chinese.lst beside the program."
  :type '(choice (const :tag "Chinese.lst beside the program" nil) file))

(defface ollyscript-directive-face
  '((t :inherit font-lock-preprocessor-face))
  "Face of the load-time directives #inc and #log.")

(defface ollyscript-byte-string-face
  '((t :inherit font-lock-constant-face))
  "Face of #...# byte strings.")

(defvar ollyscript-mode-syntax-table
  (let ((table (make-syntax-table)))
    ;; Comment starts and the quotes that pair are given by `ollyscript--propertize', which
    ;; reads each line as the engine does; a line break ends every comment.
    (modify-syntax-entry ?/ "." table)
    (modify-syntax-entry ?* "." table)
    (modify-syntax-entry ?\; "." table)
    (modify-syntax-entry ?# "." table)
    (modify-syntax-entry ?\" "." table)
    (modify-syntax-entry ?\n ">" table)
    (dolist (char '(?_ ?. ?@ ?$ ?!))
      (modify-syntax-entry char "_" table))
    table)
  "Syntax table of `ollyscript-mode'.")

(defun ollyscript--read-line (begin end in-block)
  "Where the comment of the line from BEGIN to END starts, and whether a block is open after it.
IN-BLOCK says whether a /* */ block is open before the line.  Returns (COMMENT . IN-BLOCK),
COMMENT nil for a line without one."
  (let* ((line (buffer-substring-no-properties begin end))
         (first (string-match "[^ \t]" line))
         (text (if first (string-trim-right (substring line first) "[ \t]+") ""))
         (at (lambda (offset) (and offset (+ begin first offset))))
         (open (string-search "/*" text))
         (close (string-search "*/" text)))
    (cond
     ((string-empty-p text) (cons nil in-block))
     ;; One character is a comment, and ends an open block.
     ((= (length text) 1) (cons (funcall at 0) nil))
     (in-block (cons (funcall at 0) (not close)))
     ;; A line ending in */ is dropped whole.
     ((string-suffix-p "*/" text) (cons (funcall at 0) nil))
     (open (cons (funcall at open) (not (and close (> close open)))))
     (close (cons (funcall at close) nil))
     (t (cons (funcall at (ollyscript--line-comment text)) nil)))))

(defun ollyscript--line-comment (text)
  "Where an end-of-line comment starts in TEXT, a trimmed line without /* or */; nil if none.
// and ; between the line's first and last quote are text, and ; is no comment on a line
that has // anywhere."
  (let* ((first-quote (string-search "\"" text))
         (last-quote (and first-quote (string-match "\"[^\"]*\\'" text)))
         (shielded (lambda (pos) (and first-quote (> pos first-quote) (< pos last-quote))))
         (slashes nil)
         (cut nil)
         (pos 0))
    (while (and (not cut) (setq pos (string-search "//" text pos)))
      (setq slashes t)
      (if (funcall shielded pos) (setq pos (1+ pos)) (setq cut pos)))
    (or cut
        (and (not slashes)
             (let ((semicolon nil) (pos 0))
               (while (and (not semicolon) (setq pos (string-search ";" text pos)))
                 (if (funcall shielded pos) (setq pos (1+ pos)) (setq semicolon pos)))
               semicolon)))))

(defun ollyscript--mark-string (quotes)
  "Make the first and last of QUOTES, positions in reverse order, a string's delimiters."
  (when (cdr quotes)
    (dolist (quote (list (car quotes) (car (last quotes))))
      (put-text-property quote (1+ quote) 'syntax-table (string-to-syntax "\"")))))

(defun ollyscript--propertize (start end)
  "Mark the comment starts and paired quotes of the lines from START to END."
  (goto-char start)
  (let ((in-block (and (> (point) (point-min))
                       (get-text-property (1- (point)) 'ollyscript-in-block))))
    (while (< (point) end)
      (let* ((begin (point))
             (eol (line-end-position))
             (read (ollyscript--read-line begin eol in-block))
             (comment (car read))
             (quotes nil))
        (setq in-block (cdr read))
        (when comment
          (put-text-property comment (1+ comment) 'syntax-table (string-to-syntax "<")))
        ;; A quoted operand runs from its first quote to its last, inner quotes kept; commas
        ;; between quotes split no operand.  A lone quote is no string, or it would run on.
        (goto-char begin)
        (let ((inside nil))
          (while (re-search-forward "[\",]" (or comment eol) t)
            (cond ((eq (char-before) ?\")
                   (setq inside (not inside))
                   (push (1- (point)) quotes))
                  ((not inside)
                   (ollyscript--mark-string quotes)
                   (setq quotes nil))))
          (ollyscript--mark-string quotes))
        (when (< eol (point-max))
          (put-text-property eol (1+ eol) 'ollyscript-in-block in-block))
        (goto-char (min (point-max) (1+ eol)))))))

(defun ollyscript--directive (limit)
  "Find the next #inc or #log before LIMIT that the engine acts on.
The engine finds them anywhere in a line, in a comment line too, but not in a comment after
code, and not #log inside a block."
  (let ((case-fold-search t) (found nil))
    (while (and (not found) (re-search-forward "#\\(?:inc\\|log\\)" limit t))
      (let* ((state (save-excursion (syntax-ppss (1+ (match-beginning 0)))))
             (comment (nth 8 state))
             (line (line-beginning-position)))
        (setq found
              (or (not (nth 4 state))
                  (and (save-excursion
                         (goto-char line)
                         (skip-chars-forward " \t")
                         (= (point) comment))
                       (not (and (eq t (compare-strings (match-string 0) nil nil "#log"
                                                        nil nil t))
                                 (> line (point-min))
                                 (get-text-property (1- line) 'ollyscript-in-block))))))))
    found))

(defvar ollyscript-font-lock-keywords
  '((ollyscript--directive 0 'ollyscript-directive-face t)
    ("#[[:xdigit:]?]+#" 0 'ollyscript-byte-string-face)
    ("^\\s-*\\([^ \t\n:;/\"]+\\):\\s-*$" 1 font-lock-function-name-face)
    ("^\\s-*\\([A-Za-z_][A-Za-z0-9_]*\\)" 1 font-lock-keyword-face)
    ("\\_<\\(?:e?[abcd]x\\|[abcd][hl]\\|e?[sd]i\\|e?[sb]p\\|eip\\)\\_>" . font-lock-builtin-face)
    ("\\$\\(?:RESULT\\(?:_[1-4]\\)?\\|VERSION\\)\\_>" . font-lock-constant-face))
  "Colours of `ollyscript-mode' before the server answers.")

;;;###autoload
(define-derived-mode ollyscript-mode prog-mode "OllyScript"
  "Major mode for OllyDBG scripts."
  (setq-local comment-start "// ")
  (setq-local comment-start-skip "\\(?://+\\|;+\\)\\s-*")
  (setq-local comment-end "")
  (setq-local syntax-propertize-function #'ollyscript--propertize)
  (setq-local font-lock-defaults '(ollyscript-font-lock-keywords nil t)))

;;;###autoload
(add-to-list 'auto-mode-alist '("\\.osc\\'" . ollyscript-mode))
;;;###autoload
(modify-coding-system-alist 'file "\\.osc\\'" 'chinese-gbk)
;; Also where a file starts with a UTF-8 byte-order mark, which would otherwise make it read
;; as UTF-8 and show its GBK text as raw bytes that cannot be saved again.
;;;###autoload
(add-to-list 'auto-coding-alist '("\\.osc\\'" . chinese-gbk))

(defun quorvane--contact (&rest _)
  "The command line and initialization options of the server."
  (list quorvane-program "--lsp"
        ;; Emacs keeps a lone CR inside its line, as the engine does; the server is told so,
        ;; where the protocol would break the line there.
        :initializationOptions (list :catalogue (or quorvane-catalogue "") :engineLines t)))

(add-to-list 'eglot-server-programs '(ollyscript-mode . quorvane--contact))

(provide 'quorvane)

;;; quorvane.el ends here
