" OllyScript colours before the server answers (and on Neovim 0.7, which takes no semantic
" colours from it). The engine reads a script line by line, so every comment ends with its
" line, and a line that ends in */ is a comment as a whole.
if exists('b:current_syntax')
  finish
endif

syntax case match

syntax match ollyscriptCommand /^\s*\zs[A-Za-z_][A-Za-z0-9_]*/
syntax match ollyscriptLabel /^\s*\zs[^ \t:;/"]\+:\ze\s*$/
" Registers are read in lower case only.
syntax match ollyscriptRegister /\<\%(e\=[abcd]x\|[abcd][hl]\|e\=[sd]i\|e\=[sb]p\|eip\|st([0-7])\)\>/
syntax match ollyscriptRegister /\c!\%(cf\|pf\|af\|zf\|sf\|df\|of\)\>/
syntax match ollyscriptReserved /\$\%(RESULT\%(_[1-4]\)\=\|VERSION\)\>/
syntax match ollyscriptNumber /\<\x\+\>\|\<\d\+\.\d*/
syntax match ollyscriptByteString /#[0-9A-Fa-f?]\+#/
" A quoted operand runs to the line's last quote, so // and ; between quotes are text.
syntax match ollyscriptString /".*"/ contains=ollyscriptDirective
syntax match ollyscriptDirective /\c#\%(inc\|log\)/ containedin=ollyscriptComment

syntax match ollyscriptComment +//.*$+ contains=ollyscriptDirective
" ; is a comment only on a line without //.
syntax match ollyscriptComment +;\%(.*//\)\@!.*$+ contains=ollyscriptDirective
" /* opens a block even inside quotes; a one-character line ends it early.
syntax region ollyscriptComment start=+/\*+ end=+\*/+ end=+^\s*\S\s*$+ contains=ollyscriptDirective
syntax match ollyscriptComment +^.*\*/\s*$+ contains=ollyscriptDirective
syntax match ollyscriptComment /^\s*\S\s*$/

highlight default link ollyscriptCommand Statement
highlight default link ollyscriptLabel Label
highlight default link ollyscriptRegister Identifier
highlight default link ollyscriptReserved Constant
highlight default link ollyscriptNumber Number
highlight default link ollyscriptByteString Special
highlight default link ollyscriptString String
highlight default link ollyscriptDirective PreProc
highlight default link ollyscriptComment Comment

let b:current_syntax = 'ollyscript'
