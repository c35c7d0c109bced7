/*
 * Turns GUIDs into text for reports: a known one gets its name from a small table, any other its
 * registry form.
 */
#include "platform/published_guids.h"

#include <cstdio>

namespace published {

namespace {

struct Named {
  const GuidBytes *Bytes;
  const char *Name;
};

const Named Names[] = {
    {&SmmBase2, "EFI_SMM_BASE2_PROTOCOL"},
    {&SmmAccess2, "EFI_SMM_ACCESS2_PROTOCOL"},
    {&PowerButtonDispatch2, "EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL"},
    {&SxDispatch2, "EFI_SMM_SX_DISPATCH2_PROTOCOL"},
    {&VariableArch, "EFI_VARIABLE_ARCH_PROTOCOL"},
    {&CommandService, "platform command service"},
    {&SetupVendor, "Setup vendor"},
};

}  // namespace

// The text takes 36 characters and a terminator, so 40 is enough. The first three fields print as
// integers, so stored bytes B7 BF CC F4 read F4CCBFB7.
std::string GuidText(const EFI_GUID &Guid) {
  char Text[40];
  std::snprintf(Text, sizeof Text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                static_cast<unsigned>(Guid.Data1), Guid.Data2, Guid.Data3, Guid.Data4[0],
                Guid.Data4[1], Guid.Data4[2], Guid.Data4[3], Guid.Data4[4], Guid.Data4[5],
                Guid.Data4[6], Guid.Data4[7]);
  return Text;
}

std::string GuidName(const EFI_GUID &Guid) {
  for (const Named &N : Names) {
    if (Same(Guid, *N.Bytes)) return N.Name;
  }
  return GuidText(Guid);
}

}  // namespace published
