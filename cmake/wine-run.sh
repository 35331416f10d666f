#!/bin/sh
# Runs a Windows program under wine, with the settings the toolchain puts in the
# environment (prefix, locale, no debug output).
#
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
wine=${HOSTKIT_WINE_LOADER:-wine}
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
