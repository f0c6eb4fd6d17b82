#!/bin/sh
# The real program's --check, --help and a refused command line in the language chosen: the
# environment's as programs read it, --lang's over it, Chinese where the locale is C or none.
# Usage: command_line_language.sh PROGRAM WORK_FOLDER
program=$1
work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
printf 'start:\r\nstart:\r\n#inc "missing.txt"\r\nret\r\n' > faults.txt
failed=0

zh_check='faults.txt:2:1: warning: 标签“start”重复定义：只有第 1 行的定义有效 [duplicate-label]
faults.txt:3:7: warning: 找不到包含文件“missing.txt”：引擎不包含任何内容 [missing-include]'
en_check='faults.txt:2:1: warning: The label “start” is defined again: only the definition on line 1 counts [duplicate-label]
faults.txt:3:7: warning: The #inc file “missing.txt” cannot be found: the engine includes nothing [missing-include]'
zh_help='用法：quorvane [--lang=zh|en] [脚本]'
en_help='Usage: quorvane [--lang=zh|en] [script]'
zh_refused='quorvane: 未知选项 --frob'
en_refused='quorvane: unknown option --frob'

# same WHAT GOT WANTED
same() {
    if [ "$2" != "$3" ]; then
        printf 'FAIL: %s gave\n%s\nnot\n%s\n' "$1" "$2" "$3" >&2
        failed=1
    fi
}

# Each line: the language wanted, the environment (assignments joined by commas, - for
# none), and the option, if any. --lang comes after what is refused: it is read first.
while read -r language environment option; do
    set -- env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG
    if [ "$environment" != - ]; then
        old_ifs=$IFS
        IFS=,
        for assignment in $environment; do
            set -- "$@" "$assignment"
        done
        IFS=$old_ifs
    fi
    case="$environment $option"
    eval "check=\$${language}_check help=\$${language}_help refused=\$${language}_refused"
    same "--check ($case)" "$("$@" "$program" --check $option faults.txt)" "$check"
    same "--help ($case)" "$("$@" "$program" --help $option | head -n 1)" "$help"
    same "--frob ($case)" "$("$@" "$program" --frob $option 2>&1 >/dev/null | head -n 1)" \
        "$refused"
done <<CASES
zh -
zh LANG=C.UTF-8
zh LANG=POSIX
zh LANG=zh_CN.UTF-8
en LANG=en_US.UTF-8
en LANG=zh_CN.UTF-8,LC_ALL=en_US.UTF-8
zh LANG=en_US.UTF-8,LANGUAGE=zh_CN:en
zh LANG=en_US.UTF-8 --lang=zh
en LANG=zh_CN.UTF-8 --lang=en
en LANG=C.UTF-8 --lang=en
en - --lang=en
CASES

cd / && rm -rf "$work"
exit $failed
