/* A program of the library's users: both conversions, a refusal, a load
 * option with two paths round-tripped, and the same conversions on 8 threads
 * at once giving the results of one. Valid C99; prints what failed on
 * standard error and exits 1, or exits 0. */
#include <devpath/devpath.h>

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Not guarded by a lock: check is called from the main thread alone, and the threads report
   through their own result slots instead. */
static int failures = 0;

static void check(int condition, const char *what) {
  if (!condition) {
    fprintf(stderr, "library_check: %s\n", what);
    failures++;
  }
}

static const char path_text[] =
    "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)/"
    "HD(1,GPT,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x800,0x100000)/\\EFI\\BOOT\\BOOTX64.EFI";
static const char console_text[] = "PciRoot(0x0)/Pci(0x1F,0x0)/Serial(0x0)/Uart(115200,8,N,1)/VenVt100()";

/* Text to binary and back; 1 when both agree with the input. */
static int round_trip(const char *text) {
  /* The outputs of both conversions belong to the caller, so each way out of this function frees
     what has been obtained so far: nothing after the first failure, path after the second, both at
     the end. */
  void *path = NULL;
  size_t size = 0;
  char *back = NULL;
  int same;
  if (devpath_from_text(text, 0, &path, &size, NULL) != DEVPATH_OK) {
    return 0;
  }
  if (devpath_to_text(path, size, DEVPATH_SHORTCUTS, &back, NULL) != DEVPATH_OK) {
    devpath_free(path);
    return 0;
  }
  /* The comparison is kept in same because back is freed before the return. */
  same = strcmp(back, text) == 0;
  devpath_free(back);
  devpath_free(path);
  return same;
}

static void check_conversions(void) {
  /* One node and the end node: type 3, subtype 0x12 (18), length 0x000A (10), then three
     little-endian 16-bit values 0, 0xFFFF and 0. The closing 7F FF 04 00 is the 4-byte end node,
     which gives no text. */
  static const unsigned char sata[] = {0x03, 0x12, 0x0A, 0x00, 0x00, 0x00, 0xFF, 0xFF,
                                       0x00, 0x00, 0x7F, 0xFF, 0x04, 0x00};
  char *text = NULL;
  void *node = NULL;
  size_t size = 0;
  check(round_trip(path_text), "a disk path does not round-trip");
  check(round_trip(console_text), "a console path does not round-trip");
  /* text is compared only after the call succeeded; on failure the && stops before strcmp could
     see a null pointer. */
  check(devpath_to_text(sata, sizeof sata, 0, &text, NULL) == DEVPATH_OK && strcmp(text, "Sata(0x0,0xFFFF,0x0)") == 0,
        "to-text of a SATA path");
  devpath_free(text);
  /* Four header bytes and two of data make 6, with no end node behind them. The text names device
     0x1F first, but the binary stores function 2 before it. */
  check(devpath_node_from_text("Pci(0x1F,0x2)", 0, &node, &size, NULL) == DEVPATH_OK && size == 6 &&
            memcmp(node, "\x01\x01\x06\x00\x02\x1F", 6) == 0,
        "node from text");
  devpath_free(node);
  check(strcmp(devpath_version(), "") != 0, "no version");
}

static void check_refusal(void) {
  struct devpath_error error;
  /* The outputs start out non-null and non-zero, so the check below can tell that the refusal
     cleared them and did not merely leave them alone. */
  void *path = (void *)&error;
  size_t size = 1;
  int status = devpath_from_text("PciRoot(0x0)/Bogus(1)", 0, &path, &size, &error);
  check(status == DEVPATH_INVALID && error.status == DEVPATH_INVALID, "a bad text is not refused");
  check(path == NULL && size == 0, "a refusal leaves outputs");
  /* Both count from 0: PciRoot(0x0) takes characters 0 to 11 and the slash 12, so the unknown
     keyword is node 1 at 13. */
  check(error.node_index == 1 && error.offset == 13, "the refusal's place");
  check(strcmp(error.message, "node 1 at character 13: unknown node keyword") == 0, "the refusal's words");
  /* The device number is stored in one byte, so 0x1FF cannot fit. */
  check(devpath_from_text("Pci(0x1FF,0x0)", DEVPATH_STRICT, &path, &size, &error) == DEVPATH_INVALID,
        "the strict reading takes an out-of-range number");
  /* Misuse of the call has its own status, distinct from the DEVPATH_INVALID that a bad text
     gives. */
  check(devpath_to_text(NULL, 4, 0, (char **)&path, &error) == DEVPATH_BAD_ARGUMENT, "a null path is taken");
}

static void check_load_option(void) {
  void *first = NULL, *second = NULL, *data = NULL;
  size_t first_size = 0, second_size = 0, data_size = 0;
  unsigned char *paths;
  unsigned char extra[3] = {0xAA, 0xBB, 0xCC};
  struct devpath_load_option option, parsed;
  memset(&option, 0, sizeof option);
  if (devpath_from_text(path_text, 0, &first, &first_size, NULL) != DEVPATH_OK ||
      devpath_from_text(console_text, 0, &second, &second_size, NULL) != DEVPATH_OK) {
    check(0, "load option paths");
    return;
  }
  paths = malloc(first_size + second_size);
  /* The two paths lie back to back with nothing added between them, and paths_size covers both. */
  memcpy(paths, first, first_size);
  memcpy(paths + first_size, second, second_size);
  option.attributes = 1;
  option.description = "Linux";
  option.paths = paths;
  option.paths_size = first_size + second_size;
  option.optional_data = extra;
  option.optional_data_size = sizeof extra;
  check(devpath_load_option_build(&option, &data, &data_size, NULL) == DEVPATH_OK, "load option build");
  check(devpath_load_option_parse(data, data_size, &parsed, NULL) == DEVPATH_OK, "load option parse");
  check(parsed.attributes == 1 && strcmp(parsed.description, "Linux") == 0, "load option header");
  /* Equal sizes come first, so memcmp does not read past the shorter block. */
  check(parsed.paths_size == option.paths_size && memcmp(parsed.paths, paths, option.paths_size) == 0,
        "load option paths differ");
  check(parsed.optional_data_size == 3 && memcmp(parsed.optional_data, extra, 3) == 0, "load option data");
  devpath_load_option_clear(&parsed);
  /* Clearing also resets the pointers, so the struct keeps no address of a freed block. */
  check(parsed.description == NULL && parsed.paths == NULL, "clear leaves blocks");
  devpath_free(data);
  devpath_free(first);
  devpath_free(second);
  /* paths came from malloc here and goes back through free; the blocks the library handed out go
     through devpath_free. */
  free(paths);
}

/* One thread's work: both conversions of both paths, many times; 1 in *result
 * when every round trip gave back its text, as one thread alone does. */
static void *convert_many(void *result) {
  int round;
  int ok = 1;
  for (round = 0; round < 500; round++) {
    /* Once ok is 0 the && skips further conversions and keeps it 0, so one bad round decides the
       result. */
    ok = ok && round_trip(path_text) && round_trip(console_text);
  }
  *(int *)result = ok;
  return NULL;
}

static void check_threads(void) {
  pthread_t threads[8];
  int results[8];
  int i;
  for (i = 0; i < 8; i++) {
    /* Set before the thread starts, so a slot that no thread fills in counts as a failure. */
    results[i] = 0;
    check(pthread_create(&threads[i], NULL, convert_many, &results[i]) == 0, "pthread_create");
  }
  for (i = 0; i < 8; i++) {
    /* The join must precede the read of results[i], and it also keeps both arrays alive while the
       threads use them. */
    pthread_join(threads[i], NULL);
    check(results[i] == 1, "a thread's conversions differ from one thread's");
  }
}

int main(void) {
  /* Running first, the threads make the program's first calls into the library, so any set-up it
     does on first use meets concurrent callers. */
  check_threads();
  check_conversions();
  check_refusal();
  check_load_option();
  if (failures == 0) {
    printf("library_check: libdevpath %s: all checks passed\n", devpath_version());
  }
  return failures == 0 ? 0 : 1;
}
