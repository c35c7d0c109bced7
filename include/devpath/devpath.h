/* devpath: UEFI device paths between their binary form and their text form,
 * and EFI_LOAD_OPTION records, for programs on the host.
 *
 * Texts are UTF-8 and NUL-terminated. Binary device paths are the bytes as the
 * firmware stores them: nodes of Type, SubType and a little-endian 16-bit
 * Length, each path ending with an end-of-path node (7F FF 04 00), instances
 * separated by end-of-instance nodes (7F 01 04 00).
 *
 * Every function returns a devpath_status. On failure its outputs are set to
 * null and 0, and *error (when error is not null) says what failed and where;
 * on success *error is cleared (status DEVPATH_OK, empty message). Every block
 * the library returns is released with devpath_free, on any thread. The
 * library keeps no state between calls but a few released blocks that each
 * thread keeps for its next calls (under 8 KiB a thread, freed when the
 * thread ends): any function may be called from any thread, on different
 * data at once. It never prints, never aborts and never reads past
 * the size it is given.
 *
 * Null pointers where an input or output is needed, a size of 0 where a path
 * is needed, and flag bits a function does not take give DEVPATH_BAD_ARGUMENT:
 * the to-text functions take DEVPATH_DISPLAY_ONLY and DEVPATH_SHORTCUTS, the
 * from-text functions DEVPATH_STRICT, and any other bit is refused. */
#ifndef DEVPATH_DEVPATH_H
#define DEVPATH_DEVPATH_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DEVPATH_DISPLAY_ONLY 0x1u /* to-text: display-only forms */
#define DEVPATH_SHORTCUTS    0x2u /* to-text: shortcut forms */
#define DEVPATH_STRICT       0x4u /* from-text: refuse what the lenient reading turns into zeros or drops */

enum devpath_status {
  DEVPATH_OK = 0,
  DEVPATH_INVALID = 1,      /* the input is not a device path, text or load option */
  DEVPATH_NO_MEMORY = 2,    /* an allocation failed */
  DEVPATH_BAD_ARGUMENT = 3  /* a null or impossible argument */
};

/* Where and why a call failed. node_index is the 0-based index of the failing
 * node (end-of-instance nodes count); offset is a byte offset into a binary
 * input or a character (code point) offset into a text. For a load option,
 * offset is a byte offset into the option's data, and node_index counts the
 * nodes of the file path list. Failures of no particular place (no memory, a
 * bad argument, a text too long) give 0 and 0; text that is not UTF-8 gives
 * node 0 and the offset of the character where the bad bytes start. message
 * is a NUL-terminated English sentence of at most 159 bytes, UTF-8, the words
 * the devpath tool prints ("node 1 at character 13: unknown node keyword"). */
struct devpath_error {
  int status;
  size_t node_index;
  size_t offset;
  char message[160];
};

/* The library's version, "MAJOR.MINOR.PATCH"; a constant string. */
const char *devpath_version(void);

/* The text of the whole device path in path[0, size): nodes up to the
 * end-of-path node, '/' between the nodes of an instance, ',' between
 * instances. flags: DEVPATH_DISPLAY_ONLY, DEVPATH_SHORTCUTS. *text is a new
 * block. A path is refused (DEVPATH_INVALID) when a node's header or Length
 * runs past size, a Length is below 4, or no end-of-path node ends it. A file
 * path node's UTF-16 that UTF-8 cannot carry (an unpaired surrogate) is
 * written as U+FFFD. */
int devpath_to_text(const void *path, size_t size, unsigned flags, char **text,
                    struct devpath_error *error);

/* The text of the one node at node[0, size); bytes after its Length are
 * ignored. Flags and refusals as for devpath_to_text. */
int devpath_node_to_text(const void *node, size_t size, unsigned flags, char **text,
                         struct devpath_error *error);

/* The binary path that text names, ending with an end-of-path node; *path is a
 * new block of *size bytes. flags: DEVPATH_STRICT. Without it the reading is
 * lenient: numbers are cut to their field, unreadable parameters become zeros,
 * extra parameters are dropped, and a node that is not a keyword becomes a
 * file path node. With it, such texts are refused (DEVPATH_INVALID) with the
 * offending parameter's offset; what the lenient reading refuses is refused
 * the same way under both. */
int devpath_from_text(const char *text, unsigned flags, void **path, size_t *size,
                      struct devpath_error *error);

/* The one node that text names ("," alone is the end-of-instance node); no
 * separators are looked for. Flags and refusals as for devpath_from_text. */
int devpath_node_from_text(const char *text, unsigned flags, void **node, size_t *size,
                           struct devpath_error *error);

/* An EFI_LOAD_OPTION, decoded. description is UTF-8; paths is the whole
 * FilePathList (one or more device paths, each ending with an end-of-path
 * node); optional_data is whatever follows it. */
struct devpath_load_option {
  uint32_t attributes;
  char *description;
  void *paths;
  size_t paths_size;
  void *optional_data;
  size_t optional_data_size;
};

/* Decodes the load option in data[0, size) (the variable's data, without the
 * 4-byte attribute word that efivarfs puts before it). The option's blocks are
 * new; release them with devpath_load_option_clear. description is never null
 * (an empty description is ""); optional_data is null when optional_data_size
 * is 0. Refused: fewer than 6 bytes, a description without its NUL, a
 * FilePathListLength past the data, a list that is not whole device paths (an
 * empty one included). A description's unpaired surrogate becomes U+FFFD. */
int devpath_load_option_parse(const void *data, size_t size, struct devpath_load_option *option,
                              struct devpath_error *error);

/* Encodes *option as a load option; *data is a new block of *size bytes. The
 * description must not be null and must be UTF-8; paths must not be null,
 * paths_size not 0 and at most 65,535, and the paths whole device paths;
 * optional_data may be null only when optional_data_size is 0. */
int devpath_load_option_build(const struct devpath_load_option *option, void **data,
                              size_t *size, struct devpath_error *error);

/* Releases the blocks of *option and zeroes it; a null option is ignored. */
void devpath_load_option_clear(struct devpath_load_option *option);

/* Releases a block the library returned; null is ignored. */
void devpath_free(void *block);

#ifdef __cplusplus
}
#endif

#endif /* DEVPATH_DEVPATH_H */
