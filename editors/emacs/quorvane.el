;;; quorvane.el --- OllyScript scripts through quorvane --lsp and Eglot  -*- lexical-binding: t; -*-

;;; Commentary:

;; A major mode for *.osc scripts, which are read and written as GBK (code page 936), and an
;; Eglot entry that starts `quorvane --lsp' for them.  Load this file, then M-x eglot in a
;; script, or add `eglot-ensure' to `ollyscript-mode-hook'.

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

(defvar ollyscript-mode-syntax-table
  (let ((table (make-syntax-table)))
    ;; "//" and ";" start a comment to the end of the line, "/* */" a block.
    (modify-syntax-entry ?/ ". 124b" table)
    (modify-syntax-entry ?* ". 23" table)
    (modify-syntax-entry ?\; "< b" table)
    (modify-syntax-entry ?\n "> b" table)
    (modify-syntax-entry ?\" "\"" table)
    (modify-syntax-entry ?# "\"" table)
    (dolist (char '(?_ ?. ?@ ?$ ?!))
      (modify-syntax-entry char "_" table))
    table)
  "Syntax table of `ollyscript-mode'.")

(defvar ollyscript-font-lock-keywords
  '(("^\\s-*\\(#\\(?:inc\\|log\\)\\)\\b" 1 font-lock-preprocessor-face)
    ("^\\s-*\\([^ \t\n:;/\"]+\\):\\s-*$" 1 font-lock-function-name-face)
    ("^\\s-*\\([A-Za-z_][A-Za-z0-9_]*\\)" 1 font-lock-keyword-face)
    ("\\_<\\(?:e?[abcd]x\\|[abcd][hl]\\|e?[sd]i\\|e?[sb]p\\|eip\\)\\_>" . font-lock-builtin-face)
    ("\\$\\(?:RESULT\\(?:_[1-4]\\)?\\|VERSION\\)\\_>" . font-lock-constant-face))
  "Colours of `ollyscript-mode' before the server answers.")

;;;###autoload
(define-derived-mode ollyscript-mode prog-mode "OllyScript"
  "Major mode for OllyDBG scripts."
  (setq-local comment-start "// ")
  (setq-local comment-end "")
  (setq-local font-lock-defaults '(ollyscript-font-lock-keywords nil t)))

;;;###autoload
(add-to-list 'auto-mode-alist '("\\.osc\\'" . ollyscript-mode))
;;;###autoload
(modify-coding-system-alist 'file "\\.osc\\'" 'chinese-gbk)

(defun quorvane--contact (&rest _)
  "The command line and initialization options of the server."
  (list quorvane-program "--lsp"
        :initializationOptions (list :catalogue (or quorvane-catalogue ""))))

(add-to-list 'eglot-server-programs '(ollyscript-mode . quorvane--contact))

(provide 'quorvane)

;;; quorvane.el ends here
