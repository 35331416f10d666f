/* hostkit: the C interface of the library, for the managed host and any other caller.
 *
 * Texts handed back follow one buffer convention: at most capacity-1 elements and a
 * terminating 0 are written to out when capacity > 0 (out may be null when capacity is
 * 0), and the answer is the length of the whole result without its terminator, so an
 * answer >= capacity means out was too small. No exception ever crosses this interface:
 * a failure inside (memory exhaustion included) answers 0 and writes at most the
 * terminator. UTF-16 text is passed as arrays of uint16_t. */
#ifndef HOSTKIT_HOSTKIT_H
#define HOSTKIT_HOSTKIT_H

#include <stddef.h>
#include <stdint.h>

#if defined(HOSTKIT_STATIC)
#define HOSTKIT_API
#elif defined(_WIN32)
#if defined(HOSTKIT_BUILDING)
#define HOSTKIT_API __declspec(dllexport)
#else
#define HOSTKIT_API __declspec(dllimport)
#endif
#else
#define HOSTKIT_API __attribute__((visibility("default")))
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define HOSTKIT_CALL __cdecl
#else
#define HOSTKIT_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct hostkit_entry hostkit_entry;

/* The process-wide entry object; the first call creates it, and its creation selects
   the "en" catalogue ("en.mo" in the current directory). Thread-safe, never null. */
HOSTKIT_API hostkit_entry* HOSTKIT_CALL hostkit_entry_get(void);

/* Translates a NUL-terminated key (or null) into UTF-16. Writes at most capacity-1 units
   and a 0 unit into out when capacity > 0 (out may be null when capacity is 0). Returns
   the length of the whole translation in units, without the terminator: a result >=
   capacity means out was too small. */
HOSTKIT_API size_t HOSTKIT_CALL hostkit_translate(hostkit_entry* entry, const char* key, uint16_t* out,
                                                  size_t capacity);

/* toWide and toNarrow on a text of the given length (in bytes or units); the same
   result, buffer and return conventions as hostkit_translate. Narrowing needs no fixed
   number of bytes a unit: the result is the system's whole conversion for every code page
   it knows, also those of more than three bytes a unit (UTF-7, GB18030, ISO-2022).
   out may overlap text, in any arrangement and for every code page: the answer and the
   buffer's content are then exactly what separate buffers give. Both stop at the first
   NUL of the text (the rest is not converted), except hostkit_to_narrow to code page
   65001, which drops NUL units and converts the units after them. */
HOSTKIT_API size_t HOSTKIT_CALL hostkit_to_wide(const char* text, size_t length, uint32_t code_page,
                                                uint16_t* out, size_t capacity);
HOSTKIT_API size_t HOSTKIT_CALL hostkit_to_narrow(const uint16_t* text, size_t length, uint32_t code_page,
                                                  char* out, size_t capacity);

/* Writes text and a line end to the error log as one report. */
HOSTKIT_API void HOSTKIT_CALL hostkit_log_line(hostkit_entry* entry, const char* text);

/* The error log's full path (narrow text), with the same buffer conventions. */
HOSTKIT_API size_t HOSTKIT_CALL hostkit_log_path(hostkit_entry* entry, char* out, size_t capacity);

/* The error log's full path as UTF-16, with the same buffer conventions (lengths in
   units). On Windows it is the file's exact name, whatever the script of its folder,
   where the narrow path loses what the system code page lacks; elsewhere it is the
   path's bytes read as UTF-8, a byte that is not UTF-8 giving U+FFFD. */
HOSTKIT_API size_t HOSTKIT_CALL hostkit_log_path_w(hostkit_entry* entry, uint16_t* out, size_t capacity);

#ifdef __cplusplus
}
#endif

#endif /* HOSTKIT_HOSTKIT_H */
