;;; quorvane-test.el --- The Emacs mode in emacs --batch, with Eglot  -*- lexical-binding: t; -*-

;; emacs --batch -Q -L editors/emacs -l editors/emacs/test/quorvane-test.el
;; Exits with 77 where Eglot is missing, 0 when every test passed.  With QUORVANE naming the
;; program, completion also runs against the real server.

;;; Code:

(unless (require 'eglot nil t)
  (message "skipped: Eglot is not installed")
  (kill-emacs 77))
(require 'ert)
(require 'quorvane)

(defconst quorvane-test-script
  (concat "// #inc \"a.osc\"\n"
          "#log\n"
          "mov x, 1 ; note\n"
          "mov x, 1 ; a // b\n"
          "log \"a\" // say \"b\"\n"
          "find eip, #6A00E8#\n"
          "msg \"a /* b\"\n"
          "still in block\n"
          "*/\n"
          "mov y, 2 /* note */\n"
          "nop // #log\n"
          "/* one\n"
          "#log\n"
          "#inc \"b.osc\"\n"
          "x\n"
          "mov z, 3\n")
  "One line for each way the engine reads a comment, a string or a directive.")

(defun quorvane-test-faces (line column)
  "The faces at COLUMN of LINE (from 1) of the fontified script, as a list.
A comment's marker counts as comment."
  (save-excursion
    (goto-char (point-min))
    (forward-line (1- line))
    (forward-char column)
    (let ((face (get-text-property (point) 'face)))
      (mapcar (lambda (face)
                (if (eq face 'font-lock-comment-delimiter-face) 'font-lock-comment-face face))
              (if (listp face) face (list face))))))

(ert-deftest quorvane-faces-follow-the-engine ()
  (with-temp-buffer
    (insert quorvane-test-script)
    (ollyscript-mode)
    (font-lock-ensure)
    (dolist (case '((1 0 font-lock-comment-face "a // comment line")
                    (1 3 ollyscript-directive-face "#inc in a comment line still works")
                    (1 8 font-lock-comment-face "its file name is comment")
                    (2 0 ollyscript-directive-face "#log")
                    (3 0 font-lock-keyword-face "the command after #log is no string")
                    (3 9 font-lock-comment-face "; comment")
                    (3 7 nil "before it, code")
                    (4 9 nil "; on a line with // is no comment")
                    (4 13 font-lock-comment-face "the // is")
                    (5 8 font-lock-string-face "// between the line's quotes is text")
                    (5 4 font-lock-string-face "the string")
                    (6 10 ollyscript-byte-string-face "a byte string")
                    (6 17 ollyscript-byte-string-face "its closing #")
                    (6 8 nil "before it, code")
                    (7 7 font-lock-comment-face "/* opens a block inside quotes too")
                    (7 4 nil "its quote opens no string")
                    (8 0 font-lock-comment-face "the block's next line")
                    (9 0 font-lock-comment-face "*/")
                    (10 0 font-lock-comment-face "a line ending in */ is dropped whole")
                    (11 0 font-lock-keyword-face "code before //")
                    (11 7 font-lock-comment-face "#log in a comment after code does nothing")
                    (13 0 font-lock-comment-face "#log inside a block is ignored")
                    (14 0 ollyscript-directive-face "#inc inside a block still works")
                    (15 0 font-lock-comment-face "one character closes the block")
                    (16 0 font-lock-keyword-face "code after it")))
      (pcase-let ((`(,line ,column ,face ,what) case))
        (let ((faces (quorvane-test-faces line column)))
          (should (equal (list what line column (if face (and (memq face faces) t) faces))
                         (list what line column (if face t nil)))))))))

(ert-deftest quorvane-scripts-get-the-mode-gbk-and-the-server ()
  (with-temp-buffer
    (setq buffer-file-name "/tmp/x.osc")
    (set-auto-mode)
    (should (eq major-mode 'ollyscript-mode))
    (setq buffer-file-name nil))
  (should (eq (car (find-operation-coding-system 'insert-file-contents "/tmp/x.osc"))
              'chinese-gbk))
  (let ((entry (assq 'ollyscript-mode eglot-server-programs)))
    (should entry)
    (let ((quorvane-program "/opt/q/quorvane")
          (quorvane-catalogue "/opt/q/other.lst"))
      (should (equal (funcall (cdr entry) nil)
                     '("/opt/q/quorvane" "--lsp"
                       :initializationOptions (:catalogue "/opt/q/other.lst" :engineLines t)))))))

(ert-deftest quorvane-reads-a-marked-script-as-gbk-and-saves-it-unchanged ()
  (let* ((folder (make-temp-file "quorvane-emacs" t))
         (file (expand-file-name "marked.osc" folder))
         (bytes "\357\273\277mov eax, 1\r\n// \262\342\312\324\r\n"))
    (unwind-protect
        (progn
          (let ((coding-system-for-write 'no-conversion))
            (write-region bytes nil file))
          (with-current-buffer (find-file-noselect file)
            (should (eq buffer-file-coding-system 'chinese-gbk-dos))
            (should (equal (buffer-substring-no-properties (line-beginning-position 2)
                                                           (line-end-position 2))
                           "// 测试"))
            (set-buffer-modified-p t)
            (save-buffer)
            (kill-buffer))
          (should (equal (with-temp-buffer
                           (set-buffer-multibyte nil)
                           (insert-file-contents-literally file)
                           (buffer-string))
                         bytes)))
      (delete-directory folder t))))

(ert-deftest quorvane-completes-a-command-in-the-case-typed ()
  (skip-unless (getenv "QUORVANE"))
  (let* ((quorvane-program (getenv "QUORVANE"))
         (folder (make-temp-file "quorvane-emacs" t))
         (file (expand-file-name "typed.osc" folder)))
    (unwind-protect
        (progn
          (with-temp-file file (insert "start:\n"))
          (find-file file)
          (should (eq major-mode 'ollyscript-mode))
          (apply #'eglot (eglot--guess-contact))
          (let ((server (eglot-current-server)))
            (should server)
            (unwind-protect
                (dolist (case '(("ms" . "msg") ("MS" . "MSG")))
                  (erase-buffer)
                  (insert "start:\n" (car case))
                  (eglot--signal-textDocument/didChange)
                  (completion-at-point)
                  (should (equal (buffer-substring-no-properties (point-min) (point-max))
                                 (concat "start:\n" (cdr case)))))
              (set-buffer-modified-p nil)
              (eglot-shutdown server))))
      (when (get-file-buffer file)
        (kill-buffer (get-file-buffer file)))
      (delete-directory folder t))))

(ert-deftest quorvane-keeps-a-lone-cr-inside-its-line ()
  (skip-unless (getenv "QUORVANE"))
  (let* ((quorvane-program (getenv "QUORVANE"))
         (folder (make-temp-file "quorvane-emacs" t))
         (file (expand-file-name "lonecr.osc" folder)))
    (unwind-protect
        (progn
          (let ((coding-system-for-write 'no-conversion))
            (write-region "start:\r\n// a note\rthat goes on\r\njmp nowhere\r\njmp start\r\n"
                          nil file))
          (with-current-buffer (find-file-noselect file)
            (should (= (count-lines (point-min) (point-max)) 4))
            (apply #'eglot (eglot--guess-contact))
            (let ((server (eglot-current-server))
                  (deadline (+ (float-time) 10)))
              (unwind-protect
                  (progn
                    (while (and (null (flymake-diagnostics)) (< (float-time) deadline))
                      (accept-process-output nil 0.05)
                      (flymake-start))
                    (should (equal (mapcar (lambda (diagnostic)
                                             (line-number-at-pos (flymake-diagnostic-beg diagnostic)))
                                           (flymake-diagnostics))
                                   '(3))))
                (set-buffer-modified-p nil)
                (eglot-shutdown server)
                (kill-buffer)))))
      (delete-directory folder t))))

(ert-run-tests-batch-and-exit)

;;; quorvane-test.el ends here
