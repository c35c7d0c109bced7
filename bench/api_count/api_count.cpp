// Instruction counts of the C library against the walkers it wraps, for
// callgrind (scripts/count-api.sh runs it).
//
//   api_count KIND INDEX COUNT
//
// KIND is api-to-text, walker-to-text, api-from-text or walker-from-text;
// INDEX picks one of the four realistic paths. Converts the path COUNT times
// after one warm-up conversion, with callgrind's collection switched on around
// exactly those COUNT conversions (each freed as a caller would). Both sides
// allocate with glibc malloc: the library through its own pool binding, the
// walker through a malloc-backed pool set here.
#include <devpath/devpath.h>
#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "notifier/pool.h"
#include "notifier/services.h"
#include "tests/walk/realistic_paths.h"
#include "walk/from_text_walker.h"
#include "walk/to_text_walker.h"

namespace {

EFI_STATUS EFIAPI MallocAllocate(EFI_MEMORY_TYPE, UINTN Size, VOID **Buffer) {
  *Buffer = std::malloc(Size == 0 ? 1 : Size);
  return *Buffer == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS EFIAPI MallocFree(VOID *Buffer) {
  std::free(Buffer);
  return EFI_SUCCESS;
}

EFI_SMM_SYSTEM_TABLE2 Smst;
EFI_BOOT_SERVICES BootServices;

std::vector<std::uint8_t> PathBytes(const char *Hex) {
  std::vector<std::uint8_t> Out;
  int High = -1;
  for (const char *P = Hex; *P != 0; P++) {
    const char C = *P;
    const int V = (C >= '0' && C <= '9') ? C - '0' : (C >= 'A' && C <= 'F') ? C - 'A' + 10 : -1;
    if (V < 0) {
      continue;
    }
    if (High < 0) {
      High = V;
    } else {
      Out.push_back(static_cast<std::uint8_t>(High * 16 + V));
      High = -1;
    }
  }
  return Out;
}

}  // namespace

int main(int Argc, char **Argv) {
  if (Argc != 4) {
    std::fprintf(stderr, "usage: api_count KIND INDEX COUNT\n");
    return 2;
  }
  const std::string Kind = Argv[1];
  const std::size_t Index = std::strtoul(Argv[2], nullptr, 10);
  const std::size_t Count = std::strtoul(Argv[3], nullptr, 10);
  if (Index >= sizeof RealisticPaths / sizeof RealisticPaths[0]) {
    std::fprintf(stderr, "api_count: INDEX is 0 to 3\n");
    return 2;
  }
  Smst.SmmAllocatePool = &MallocAllocate;
  Smst.SmmFreePool = &MallocFree;
  BootServices.FreePool = &MallocFree;
  ModuleSmst = &Smst;
  ModuleBootServices = &BootServices;

  const std::vector<std::uint8_t> Path = PathBytes(RealisticPaths[Index].Hex);
  const char *Text = RealisticPaths[Index].Text;
  std::u16string Wide;
  for (const char *P = Text; *P != 0; P++) {
    Wide += static_cast<char16_t>(static_cast<unsigned char>(*P));
  }
  int Failures = 0;
  auto Once = [&] {
    if (Kind == "api-to-text") {
      char *Out = nullptr;
      Failures += devpath_to_text(Path.data(), Path.size(), DEVPATH_SHORTCUTS, &Out, nullptr) != 0;
      devpath_free(Out);
    } else if (Kind == "walker-to-text") {
      UINTN Length = 0;
      CHAR16 *Out = DevicePathToText(&HostToTextTables, Path.data(), Path.size(), FALSE, TRUE, &Length, nullptr);
      Failures += Out == nullptr;
      PoolFree(Out);
    } else if (Kind == "api-from-text") {
      void *Out = nullptr;
      std::size_t Size = 0;
      Failures += devpath_from_text(Text, 0, &Out, &Size, nullptr) != 0;
      devpath_free(Out);
    } else {
      UINTN Size = 0;
      UINT8 *Out = DevicePathFromText(&HostFromTextTables, Wide.c_str(), &Size, nullptr);
      Failures += Out == nullptr;
      PoolFree(Out);
    }
  };
  if (Kind != "api-to-text" && Kind != "walker-to-text" && Kind != "api-from-text" &&
      Kind != "walker-from-text") {
    std::fprintf(stderr, "api_count: unknown KIND %s\n", Kind.c_str());
    return 2;
  }
  Once();
  CALLGRIND_TOGGLE_COLLECT;
  for (std::size_t I = 0; I < Count; I++) {
    Once();
  }
  CALLGRIND_TOGGLE_COLLECT;
  std::printf("%s %s: %d failures\n", Kind.c_str(), RealisticPaths[Index].Name, Failures);
  return Failures == 0 ? 0 : 1;
}
