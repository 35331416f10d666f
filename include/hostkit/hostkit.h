/* hostkit: the C interface of the library, for the managed host and any other caller.
 *
 * Texts handed back follow one buffer convention: at most capacity-1 elements and a
 * terminating 0 are written to out when capacity > 0 (out may be null when capacity is
 * 0), and the answer is the length of the whole result without its terminator, so an
 * answer >= capacity means out was too small. No exception ever crosses this interface:
 * a failure inside (memory exhaustion included) answers 0 and writes at most the
 * terminator. UTF-16 text is passed as arrays of uint16_t.
 *
 * Every function is thread-safe, and none is async-signal-safe: each may take a lock of
 * the library (the entry object's, the translator's, the log's) or allocate memory, so a
 * signal handler that calls one on a thread it interrupted inside the library (a crash
 * handler that logs, say) can wait for ever on a lock that thread holds. A handler
 * should note what happened and leave the report to ordinary code. */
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

/* Names the folder in which the entry object's creation looks for "en.mo", in place of
   the current directory: NUL-terminated narrow text as the platform's file functions take
   a path (the system code page on Windows, the path's bytes elsewhere), relative to the
   current directory at that creation unless absolute. Null or empty text names the
   current directory again. Answers 1 when the folder is kept for that creation; 0, and
   keeps nothing, once the entry object exists (its one selection is made). The last
   folder named before the creation counts. The entry points that take an entry create it;
   hostkit_log_path_w and the conversions do not. */
HOSTKIT_API int HOSTKIT_CALL hostkit_set_catalog_folder(const char* folder);

/* Translates a NUL-terminated key (or null) into UTF-16. Writes at most capacity-1 units
   and a 0 unit into out when capacity > 0 (out may be null when capacity is 0). Returns
   the length of the whole translation in units, without the terminator: a result >=
   capacity means out was too small. */
HOSTKIT_API size_t HOSTKIT_CALL hostkit_translate(hostkit_entry* entry, const char* key, uint16_t* out,
                                                  size_t capacity);

/* As hostkit_translate, and *found (when found is not null) becomes 1 when the catalogue
   has a translation of the key, also one equal to the key itself, and 0 when the key came
   back as itself (no catalogue, no entry, an empty translation, a null or empty key). */
HOSTKIT_API size_t HOSTKIT_CALL hostkit_translate_found(hostkit_entry* entry, const char* key, uint16_t* out,
                                                        size_t capacity, int* found);

/* The number of entries of the selected catalogue's table of originals (0 without a
   catalogue), and the key of the entry at index: its original up to the first NUL, narrow
   text as the catalogue holds it, with the buffer conventions (an empty text past the end;
   entry 0 of a well-formed catalogue is the header's empty key). */
HOSTKIT_API size_t HOSTKIT_CALL hostkit_catalog_size(hostkit_entry* entry);
HOSTKIT_API size_t HOSTKIT_CALL hostkit_catalog_key(hostkit_entry* entry, size_t index, char* out, size_t capacity);

/* toWide and toNarrow on a text of the given length (in bytes or units); the same
   result, buffer and return conventions as hostkit_translate. Narrowing needs no fixed
   number of bytes a unit: the result is the system's whole conversion for every code page
   it knows, also those of more than three bytes a unit (UTF-7, GB18030, ISO-2022).
   out may overlap text, in any arrangement and for every code page: the answer and the
   buffer's content are then exactly what separate buffers give. Both stop at the first
   NUL of the text (the rest is not converted), except hostkit_to_narrow to code page
   65001, which drops NUL units and converts the units after them. */
HOSTKIT_API size_t HOSTKIT_CALL hostkit_to_wide(const char* text, size_t length, uint32_t code_page, uint16_t* out,
                                                size_t capacity);
HOSTKIT_API size_t HOSTKIT_CALL hostkit_to_narrow(const uint16_t* text, size_t length, uint32_t code_page, char* out,
                                                  size_t capacity);

/* Writes text and a line end to the error log as one report. A cancellation point for
   POSIX threads: a cancellation pending when the report is written takes effect before
   the call returns, the report whole and the log free for other threads. */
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
