#!/bin/sh
# Runs a Windows program under wine, with the settings the toolchain puts in the
# environment (prefix, locale, no debug output).
#
# wine keeps its server's socket in a folder under TMPDIR. A program started with another
# TMPDIR than the rest of its prefix finds no server there and starts a second one on the
# same prefix, which reads the registry as last saved to disk: on a prefix made moments
# ago, one without TMP, TEMP or PATH, so GetTempPathW answers the profile folder and no
# child process can be found; and at its exit that server saves its registry over the
# first one's. No Windows program reads TMPDIR (GetTempPathW reads TMP and TEMP), so it
# is not passed on: every program of a prefix meets the same server.
unset TMPDIR

# The prefix is made whole before its first program: made in a folder beside it, with its
# registry saved by a server that has exited, checked, and only then put in place under
# its name, with a mark inside. A prefix without the mark (one whose making was killed,
# or one made before the mark existed) is made anew; concurrent first programs make it
# once, under a lock beside it.
prefix=${WINEPREFIX:?the toolchain sets WINEPREFIX}
wine=${HOSTKIT_WINE_LOADER:-wine}
mark=$prefix/.hostkit-prefix-whole

make_prefix() {
    exec 9>"$prefix.lock"
    flock 9
    if [ ! -e "$mark" ]; then
        if [ -d "$prefix" ]; then
            WINEPREFIX=$prefix wineserver -k </dev/null >/dev/null 2>&1
            rm -rf "$prefix"
        fi
        rm -rf "$prefix.making"
        WINEPREFIX=$prefix.making WINEDLLOVERRIDES=mscoree,mshtml= "$wine" wineboot -i </dev/null >/dev/null 2>&1
        WINEPREFIX=$prefix.making wineserver -w </dev/null >/dev/null 2>&1
        if ! grep -qi '^"PATH"=' "$prefix.making/system.reg" 2>/dev/null; then
            echo "wine-run.sh: wineboot left $prefix.making without a PATH in its registry" >&2
            exit 125
        fi
        : >"$prefix.making/.hostkit-prefix-whole"
        if ! mv -T "$prefix.making" "$prefix"; then
            echo "wine-run.sh: $prefix appeared while it was being made" >&2
            exit 125
        fi
    fi
    exec 9>&-
}
[ -e "$mark" ] || make_prefix

# The first wine process of a session hands its standard output and error on to wine's
# own services, which keep them open until the session ends, seconds after the program
# itself: whoever reads that output (ctest, a test discovery) waits for them. So when no
# session is running, one is started here away from our output and kept for a minute
# after its last program.
#
# HOSTKIT_WINE_LOCALE, when set, replaces the locale the toolchain fixes, so that a test
# can run under another system code page (LOCPATH may say where the locale lies).
if [ -n "${HOSTKIT_WINE_LOCALE:-}" ]; then
    LC_ALL=$HOSTKIT_WINE_LOCALE
    export LC_ALL
fi
# HOSTKIT_WINE_LOADER, when set, names the loader to start programs with instead of the
# wine command (the 64-bit build runs its programs on the 64-bit loader directly).
if wineserver -p60 </dev/null >/dev/null 2>&1; then
    "$wine" wineboot </dev/null >/dev/null 2>&1
fi

# Under load wine now and then fails to start a program at all: its loader says
# "Application could not be started" and the program never runs. Only that answer is
# taken as a start that did not happen, and the program is started again, twice at most;
# whatever else comes back, a crash included, is passed on as it came. Standard error is
# held until the program ends, to look for that answer.
errors=$(mktemp) || exec "$wine" "$@"
attempt=1
while :; do
    "$wine" "$@" 2>"$errors"
    status=$?
    if [ "$status" -ne 0 ] && [ "$attempt" -lt 3 ] && grep -q '^Application could not be started' "$errors"; then
        attempt=$((attempt + 1))
        continue
    fi
    cat "$errors" >&2
    rm -f "$errors"
    exit "$status"
done
