#!/bin/sh
# The real program where a pipeline meets failures of its streams and its display: each
# case must end with the status given and say something on standard error.
# Usage: command_line_failures.sh PROGRAM WORK_FOLDER
program=$1
work=$2
rm -rf "$work" && mkdir -p "$work/folder" || exit 1
printf 'jmp nowhere\r\n' > "$work/bad.txt"
failed=0

# expect STATUS DESCRIPTION COMMAND...: runs the command in a shell, stderr to a file.
expect() {
    status=$1 description=$2
    shift 2
    sh -c "$*" 2> "$work/err"
    got=$?
    if [ "$got" != "$status" ]; then
        echo "FAIL: $description: status $got, not $status" >&2
        cat "$work/err" >&2
        failed=1
    elif [ "$status" != 0 ] && [ "$status" != 1 ] && ! [ -s "$work/err" ]; then
        echo "FAIL: $description: nothing on standard error" >&2
        failed=1
    fi
}

q="'$program'"
bad="'$work/bad.txt'"
for format in text json sarif; do
    expect 2 "$format report to a full disk" "$q --check --format=$format $bad > /dev/full"
    expect 2 "$format report to a closed output" "$q --check --format=$format $bad >&-"
done
expect 2 "standard input closed" "$q --check - <&-"
expect 2 "standard input a folder" "$q --check - < '$work/folder'"
expect 1 "options before the mode" "$q --format=json --werror --check $bad > /dev/null"
expect 2 "two modes" "$q --lsp --check $bad"
expect 2 "an unknown option" "$q --frob"
expect 2 "an option of another mode" "$q --stdio $bad"
expect 0 "-h" "$q -h > /dev/null"
# No window start may end in Qt's abort, without any display or with one that is not there.
expect 2 "the window without a display" \
    "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE QT_QPA_PLATFORM=xcb $q"
expect 2 "a script for the window without a display" \
    "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE -u QT_QPA_PLATFORM $q $bad"
expect 2 "the window on a display that is not there" \
    "env -u WAYLAND_DISPLAY DISPLAY=:97 QT_QPA_PLATFORM=xcb $q"

rm -rf "$work"
exit $failed
