#!/bin/sh
# A wine prefix that is not whole is made anew before the next program runs under it:
# one whose first server was killed while it was being made, and one left in place by a
# killed server (its registry saved without PATH, and no mark that it was made whole).
#
#     sh winePrefix_test.sh PREFIX env VAR=VALUE... WINEPREFIX=PREFIX ... sh wine-run.sh
#
# The command after PREFIX is the build's emulator, with PREFIX for its prefix.
set -u
prefix=$1
shift
WINEPREFIX=$prefix wineserver -k 2>/dev/null
rm -rf "$prefix" "$prefix.making" "$prefix.lock"
mkdir -p "$(dirname "$prefix")"
failures=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# The program runs, finds cmd's own folder on PATH and TEMP set, and the prefix is marked whole.
check_whole() {
    what=$1
    shift
    output=$("$@" cmd /c "echo %PATH%;%TEMP%" 2>&1)
    case $output in
        *system32*Temp*) ;;
        *) fail "$what: a program under the prefix sees PATH and TEMP as: $output" ;;
    esac
    [ -e "$prefix/.hostkit-prefix-whole" ] || fail "$what: the prefix is not marked whole"
}

# Ends with SIGKILL every process of the prefix named, its server among them, as when a
# machine's processes are all ended: it finds them by the WINEPREFIX they were started
# with, again and again until none is left (wine starts its services as it goes).
# Answers whether there was any.
kill_prefix() {
    found=no
    for _ in $(seq 100); do
        killed=no
        for environment in /proc/[0-9]*/environ; do
            if tr '\0' '\n' 2>/dev/null <"$environment" | grep -qxF "WINEPREFIX=$1"; then
                pid=${environment#/proc/}
                kill -9 "${pid%/environ}" 2>/dev/null && killed=yes
            fi
        done
        [ "$killed" = yes ] || break
        found=yes
        sleep 0.2
    done
    [ "$found" = yes ]
}

# 1. Every process of the prefix killed while it is being made.
timeout 120 "$@" cmd /c exit >/dev/null 2>&1 &
maker=$!
killed_while_made=no
for _ in $(seq 100); do
    sleep 0.5
    if [ -d "$prefix.making" ] && kill_prefix "$prefix.making"; then
        killed_while_made=yes
        break
    fi
done
wait "$maker"
[ "$killed_while_made" = yes ] || fail "killed while made: no server of $prefix.making to kill"
[ -e "$prefix/.hostkit-prefix-whole" ] && fail "killed while made: a prefix killed while made is marked whole"
check_whole "killed while made" "$@"

# 2. A prefix left in place without its registry's PATH and without the mark.
WINEPREFIX=$prefix wineserver -k 2>/dev/null
rm -f "$prefix/.hostkit-prefix-whole"
printf 'WINE REGISTRY Version 2\n' >"$prefix/system.reg"
check_whole "left half-made" "$@"

WINEPREFIX=$prefix wineserver -k 2>/dev/null
rm -rf "$prefix" "$prefix.lock"
echo "$failures failed"
[ "$failures" -eq 0 ]
