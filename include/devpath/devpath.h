/* devpath: UEFI device paths between their binary form and their text form,
 * and EFI_LOAD_OPTION records, for programs on the host.
 *
 * Texts are UTF-8 and NUL-terminated. Binary device paths are the bytes as the
 * firmware stores them: nodes of Type, SubType and a little-endian 16-bit
 * Length, each path ending with an end-of-path node (7F FF 04 00), instances
 * separated by end-of-instance nodes (7F 01 04 00).
 *
 * Every function returns a devpath_status. On failure its outputs are set to
 * null and 0, and *error (when error is not null) says what failed and where.
 * Every block the library returns is released with devpath_free. The library
 * keeps no state between calls: any function may be called from any thread.
 * It never prints and never aborts. */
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
 * input or a character (code point) offset into a text. message is a
 * NUL-terminated English sentence, the words the devpath tool prints. */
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
 * block. */
int devpath_to_text(const void *path, size_t size, unsigned flags, char **text,
                    struct devpath_error *error);

/* The text of the one node at node[0, size); bytes after its Length are
 * ignored. */
int devpath_node_to_text(const void *node, size_t size, unsigned flags, char **text,
                         struct devpath_error *error);

/* The binary path that text names, ending with an end-of-path node; *path is a
 * new block of *size bytes. flags: DEVPATH_STRICT. */
int devpath_from_text(const char *text, unsigned flags, void **path, size_t *size,
                      struct devpath_error *error);

/* The one node that text names ("," alone is the end-of-instance node). */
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
 * new; release them with devpath_load_option_clear. */
int devpath_load_option_parse(const void *data, size_t size, struct devpath_load_option *option,
                              struct devpath_error *error);

/* Encodes *option as a load option; *data is a new block of *size bytes. The
 * paths must be whole device paths. */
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
