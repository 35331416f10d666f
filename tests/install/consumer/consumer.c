/* Calls the installed library from C: widens and narrows a text in code page 1252. */
#include <stdio.h>
#include <string.h>

#include "hostkit/hostkit.h"

int main(void) {
    const char text[] = "caf\xE9"; /* U+00E9 LATIN SMALL LETTER E WITH ACUTE in 1252 */
    uint16_t wide[8];
    char utf8[8];
    size_t length = hostkit_to_wide(text, 4, 1252, wide, 8);
    if (length != 4 || wide[3] != 0xE9 || wide[4] != 0) {
        fprintf(stderr, "hostkit_to_wide answered %u\n", (unsigned)length);
        return 1;
    }
    length = hostkit_to_narrow(wide, 4, 65001, utf8, sizeof utf8);
    if (length != 5 || strcmp(utf8, "caf\xC3\xA9") != 0) {
        fprintf(stderr, "hostkit_to_narrow answered %u\n", (unsigned)length);
        return 1;
    }
    return hostkit_entry_get() != NULL ? 0 : 1;
}
