/* Quillora from C: restyle text in Unicode's look-alike letters.
 *
 * Copyright (c) 2026 The Quillora authors. MIT licence.
 *
 * One header, C99, usable from C++. Every name is prefixed quillora_ / QUILLORA_.
 *
 * The model: make a restyler once (quillora_restyler_new_*), use it for any number of texts,
 * from any number of threads at once, and free it. A restyler is immutable after it is made.
 * Text is UTF-8 (or UTF-16 through the _utf16 calls), given with its length: it may hold NUL.
 *
 * Errors: every call that can fail returns a quillora_status and, where `error` is not NULL,
 * fills *error with the status, the offset of bad input, the size a buffer needs and a sentence
 * for the user. The library keeps no global mutable state: there is no "last error" to ask for,
 * and nothing is ever printed. No C++ exception crosses this interface; running out of memory
 * gives QUILLORA_OUT_OF_MEMORY and leaves every object as it was usable or freeable.
 *
 * Ownership: what a call returns through a pointer to a pointer (a restyler, a stream, an
 * allocated text) belongs to the caller, who frees it with the matching quillora_*_free or
 * quillora_free. Strings returned as const char * (names, samples, quillora_version) belong to
 * the library and live as long as the process.
 */
#ifndef QUILLORA_H
#define QUILLORA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/** What a call gave. */
typedef enum quillora_status {
  /** Done. error->message may still hold a warning (a template read only in part, lone
   * surrogates written as U+FFFD); it is empty otherwise. */
  QUILLORA_OK = 0,
  /** The input is not UTF-8: error->offset is the byte where it stops being UTF-8 (a sequence
   * cut by the end of the text is bad at its lead byte). What came before it was restyled. */
  QUILLORA_BAD_UTF8 = 1,
  /** The input is not UTF-16 (a lone surrogate): error->offset is that code unit. */
  QUILLORA_BAD_UTF16 = 2,
  /** A style name is none: the message says which and what it is nearest to ("did you mean
   * 'bold'?"), or which styles an ambiguous beginning could be. */
  QUILLORA_UNKNOWN_STYLE = 3,
  /** The styles or options cannot go together (two letter sets, upside-down with another,
   * ignore case with --plain's way back). */
  QUILLORA_BAD_COMBINATION = 4,
  /** No such alphabet: a built-in name or number that is none, or a number past a template's
   * last alphabet. */
  QUILLORA_UNKNOWN_ALPHABET = 5,
  /** A template file could not be opened or read; the message says why. */
  QUILLORA_TEMPLATE_ERROR = 6,
  /** The output buffer is too small: error->needed is the size it needs (bytes for UTF-8,
   * code units for UTF-16). Nothing was consumed and the output holds nothing. */
  QUILLORA_BUFFER_TOO_SMALL = 7,
  /** Memory could not be had. */
  QUILLORA_OUT_OF_MEMORY = 8,
  /** A NULL where an object is needed, unknown flags, or a text that cannot be a style
   * (quillora_restyler_new_style_text: empty, too long, a lone surrogate). */
  QUILLORA_BAD_ARGUMENT = 9
} quillora_status;

/** Room for the longest message and its NUL. */
#define QUILLORA_MESSAGE_SIZE 256

/** What went wrong, filled by the call it is given to. */
typedef struct quillora_error {
  quillora_status status;
  /** QUILLORA_BAD_UTF8: the byte offset; QUILLORA_BAD_UTF16: the code unit offset; counted
   * from the start of the text (of the stream, for a stream). 0 otherwise. */
  size_t offset;
  /** QUILLORA_BUFFER_TOO_SMALL: the size the output buffer needs. 0 otherwise. */
  size_t needed;
  /** A sentence for the user in UTF-8, NUL-terminated, no full stop; "" where there is none.
   * A long one is cut at a character boundary. */
  char message[QUILLORA_MESSAGE_SIZE];
} quillora_error;

/** The library's version, e.g. "1.0.0". */
const char* quillora_version(void);

/** Frees what an _alloc call returned; NULL is ignored. */
void quillora_free(void* pointer);

/* The lists. */

/** The number of Unicode styles; their indexes run from 0, in the order `--styles` lists. */
size_t quillora_style_count(void);
/** The name of style `index` ("bold"), or NULL past the last. */
const char* quillora_style_name(size_t index);
/** "Quillora 2026" in style `index`, in UTF-8, or NULL past the last. */
const char* quillora_style_sample(size_t index);
/** What style `index` is: "letter set", "mark" or "alone"; NULL past the last. */
const char* quillora_style_kind(size_t index);
/** The other names style `index` goes by, separated by spaces ("" for none); NULL past the
 * last. */
const char* quillora_style_aliases(size_t index);

/** The number of built-in alphabets; alphabet `index` is the one numbered index + 1. */
size_t quillora_alphabet_count(void);
/** The name of built-in alphabet `index` ("circled"), or NULL past the last. */
const char* quillora_alphabet_name(size_t index);
/** The 26 letters of built-in alphabet `index` in UTF-8, as `--list --built-in` shows them,
 * or NULL past the last. */
const char* quillora_alphabet_letters(size_t index);
/** "Quillora 2026" restyled with built-in alphabet `index` (capitals only, as without
 * QUILLORA_IGNORE_CASE), or NULL past the last. */
const char* quillora_alphabet_sample(size_t index);

/* Making a restyler. */

/** A way to restyle, made once and immutable: safe to use from many threads at once. */
typedef struct quillora_restyler quillora_restyler;

/** Alphabets replace small letters a-z too, not only capitals (`-i`). */
#define QUILLORA_IGNORE_CASE 1u
/** The restyler turns text styled with the alphabet, any letter style or any built-in
 * alphabet back into plain letters (`--plain`); it cannot go with QUILLORA_IGNORE_CASE. */
#define QUILLORA_PLAIN 2u

/** Styles by name, e.g. "bold" or "bold,strike,underline": each name a style's name, an
 * alias or the beginning of one only, in any case; at most one letter set and any marks,
 * upside-down only alone (`-s`). QUILLORA_UNKNOWN_STYLE, QUILLORA_BAD_COMBINATION. */
quillora_status quillora_restyler_new_style(const char* names, quillora_restyler** restyler,
                                            quillora_error* error);

/** The way back of exactly the styles `names` gives, as quillora_restyler_new_style takes them
 * (`--plain -s`): their characters become the letters they replaced, their marks go and
 * upside-down turns back; nothing else is touched. */
quillora_status quillora_restyler_new_style_plain(const char* names, quillora_restyler** restyler,
                                                  quillora_error* error);

/** A style of the caller's own characters (`--style-text`): code points 1-26 of `text` replace
 * A-Z, 27-52 a-z, 53-62 0-9. `text` is `length` bytes of UTF-8. QUILLORA_BAD_UTF8,
 * QUILLORA_BAD_ARGUMENT (empty, more than 62 characters). */
quillora_status quillora_restyler_new_style_text(const char* text, size_t length,
                                                 quillora_restyler** restyler,
                                                 quillora_error* error);

/** A built-in alphabet by its name ("circled") or its number as text ("10", counted from 1)
 * (`-a`, `-b -a N`). `flags`: QUILLORA_IGNORE_CASE or QUILLORA_PLAIN. With QUILLORA_PLAIN and a
 * NULL `alphabet`, the way back over every built-in alphabet without one of its own (`--plain`).
 * QUILLORA_UNKNOWN_ALPHABET. */
quillora_status quillora_restyler_new_builtin(const char* alphabet, unsigned flags,
                                              quillora_restyler** restyler, quillora_error* error);

/** The alphabet `text` itself, `length` bytes of UTF-8, each code unit of its UTF-16 one
 * position (`-A`): 1-26 replace A-Z, 33-58 a-z (with QUILLORA_IGNORE_CASE). `flags` as for
 * quillora_restyler_new_builtin. QUILLORA_BAD_UTF8. */
quillora_status quillora_restyler_new_alphabet(const char* text, size_t length, unsigned flags,
                                               quillora_restyler** restyler, quillora_error* error);

/** Alphabet `number` (counted from 1) of the template file at `path` (`-t FILE -a N`): UTF-16
 * little-endian, one alphabet a line. The file is read here, once. With QUILLORA_PLAIN,
 * `number` 0 means no alphabet of its own: the way back over the built-in alphabets and the
 * template's. QUILLORA_TEMPLATE_ERROR (cannot open), QUILLORA_UNKNOWN_ALPHABET (no such
 * number); a file read only in part gives QUILLORA_OK with a warning in the message. */
quillora_status quillora_restyler_new_template(const char* path, size_t number, unsigned flags,
                                               quillora_restyler** restyler, quillora_error* error);

/** Frees a restyler; NULL is ignored. Its streams stay usable. */
void quillora_restyler_free(quillora_restyler* restyler);

/* Restyling a whole text. */

/** The most bytes restyling `length` bytes can write: a buffer this large never gives
 * QUILLORA_BUFFER_TOO_SMALL. */
size_t quillora_restyle_bound(const quillora_restyler* restyler, size_t length);

/** Restyles `length` bytes of UTF-8 at `in` into `out` (`out_size` bytes, no NUL added) and
 * sets *written. With too small a buffer (or a NULL `out`): QUILLORA_BUFFER_TOO_SMALL and
 * error->needed, the exact size, so that a second call with that much room succeeds. At
 * QUILLORA_BAD_UTF8 *written bytes hold the outcome of the text before error->offset. */
quillora_status quillora_restyle(const quillora_restyler* restyler, const char* in, size_t length,
                                 char* out, size_t out_size, size_t* written,
                                 quillora_error* error);

/** quillora_restyle into memory it allocates: *out (NUL-terminated, free with quillora_free)
 * holds *written bytes and the NUL. On an error *out is NULL. */
quillora_status quillora_restyle_alloc(const quillora_restyler* restyler, const char* in,
                                       size_t length, char** out, size_t* written,
                                       quillora_error* error);

/** The most code units restyling `length` code units of UTF-16 can write. */
size_t quillora_restyle_utf16_bound(const quillora_restyler* restyler, size_t length);

/** quillora_restyle on UTF-16 in the machine's byte order, sizes and offsets in code units.
 * The outcome is that of the text's UTF-8, in UTF-16. QUILLORA_BAD_UTF16 at a lone
 * surrogate. */
quillora_status quillora_restyle_utf16(const quillora_restyler* restyler, const uint16_t* in,
                                       size_t length, uint16_t* out, size_t out_size,
                                       size_t* written, quillora_error* error);

/** quillora_restyle_utf16 into memory it allocates (a 0 unit after the outcome). */
quillora_status quillora_restyle_utf16_alloc(const quillora_restyler* restyler, const uint16_t* in,
                                             size_t length, uint16_t** out, size_t* written,
                                             quillora_error* error);

/* Restyling a stream. */

/** A text given in pieces of any size, cut anywhere (inside a character too), with the same
 * outcome, byte for byte, as quillora_restyle of the whole. Used by one thread at a time. */
typedef struct quillora_stream quillora_stream;

/** A stream restyled as `restyler` restyles; it does not need the restyler afterwards. */
quillora_status quillora_stream_new(const quillora_restyler* restyler, quillora_stream** stream,
                                    quillora_error* error);

/** The most bytes quillora_stream_feed of `length` bytes (0 for quillora_stream_finish) can
 * write. */
size_t quillora_stream_bound(const quillora_stream* stream, size_t length);

/** Restyles the next `length` bytes into `out` and sets *written. `out_size` must be at least
 * quillora_stream_bound(stream, length), else QUILLORA_BUFFER_TOO_SMALL with that in
 * error->needed and nothing consumed; what did not fit beyond that waits
 * (quillora_stream_pending). What a piece leaves open waits for the next. At
 * QUILLORA_BAD_UTF8 (error->offset counted from the stream's start) *written bytes hold the
 * outcome before the bad byte, and every later call gives the same error and writes nothing. */
quillora_status quillora_stream_feed(quillora_stream* stream, const char* in, size_t length,
                                     char* out, size_t out_size, size_t* written,
                                     quillora_error* error);

/** Ends the text: writes what waited (`out_size` at least quillora_stream_bound(stream, 0)).
 * A character cut off by the end is QUILLORA_BAD_UTF8 at its lead byte. The stream then takes
 * no more pieces: a later feed or finish gives QUILLORA_BAD_ARGUMENT. */
quillora_status quillora_stream_finish(quillora_stream* stream, char* out, size_t out_size,
                                       size_t* written, quillora_error* error);

/** Bytes of the outcome waiting in the stream beyond what the last call could write. Only
 * upside-down leaves any: a line longer than it holds in memory (64 KiB) comes out whole when it
 * ends. They come out first in the next feed or finish, or through quillora_stream_take; after
 * quillora_stream_finish, take them until none are left. */
size_t quillora_stream_pending(const quillora_stream* stream);

/** Writes up to `out_size` of the waiting bytes into `out` and sets *written (0 when none wait).
 * Works after quillora_stream_finish too. */
quillora_status quillora_stream_take(quillora_stream* stream, char* out, size_t out_size,
                                     size_t* written, quillora_error* error);

/** Frees a stream, finished or not; NULL is ignored. */
void quillora_stream_free(quillora_stream* stream);

#ifdef __cplusplus
}
#endif

#endif /* QUILLORA_H */
