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

# Debian's wine has no preloader, the small program that reserves the address ranges a
# Windows process needs (the shared user data page at 0x7ffe0000 among them) before the
# system maps anything. With address space randomisation on, a 64-bit process now and
# then finds that page taken and ends at once with status 1 and no output ("failed to map
# the shared user data: c0000018" when its errors are shown): about one start in two
# thousand on a loaded machine, a test that fails in 13 ms, a child that cmd cannot find
# (9009). So the loader runs with randomisation off, which its children inherit, and the
# layout is the same at every start. Where the personality cannot be set (a container
# that forbids it), programs run as they are.
fixed_layout=
if setarch "$(uname -m)" -R true </dev/null >/dev/null 2>&1; then
    fixed_layout="setarch $(uname -m) -R"
fi
run_wine() { $fixed_layout "$wine" "$@"; }

make_prefix() {
    exec 9>"$prefix.lock"
    flock 9
    if [ ! -e "$mark" ]; then
        if [ -d "$prefix" ]; then
            WINEPREFIX=$prefix wineserver -k </dev/null >/dev/null 2>&1
            rm -rf "$prefix"
        fi
        rm -rf "$prefix.making"
        WINEPREFIX=$prefix.making WINEDLLOVERRIDES=mscoree,mshtml= run_wine wineboot -i </dev/null >/dev/null 2>&1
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
    run_wine wineboot </dev/null >/dev/null 2>&1
fi

exec $fixed_layout "$wine" "$@"
