// Stubs for the members no callback implements, and poisoning of the
// entry-time services.
#include <sys/mman.h>

#include <cstdlib>

#include "platform/sim_callbacks.h"

std::string sim_detail::SlotName(std::size_t Id) {
  // Id < BootSlots + RuntimeSlots: StubName and PoisonName send higher ones elsewhere.
  if (Id < BootSlots) return std::string("BootServices.") + BootSlotNames[Id];
  // Ids number the boot slots first, so Id BootSlots itself gives RuntimeSlotNames[0].
  return std::string("RuntimeServices.") + RuntimeSlotNames[Id - BootSlots];
}

std::string sim_detail::StubName(std::size_t Id) {
  // The highest base is tested first, since an id in the upper range would also pass the lower
  // test and pick a wrong name.
  if (Id >= OtherStubBase) return OtherStubNames[Id - OtherStubBase];
  if (Id >= SmstStubBase) return SmstStubNames[Id - SmstStubBase];
  return SlotName(Id);
}

std::string sim_detail::PoisonName(std::size_t Id) {
  if (Id >= PoisonProtocolBase) return PoisonProtocolNames[Id - PoisonProtocolBase];
  return SlotName(Id);
}

StubFunction SimPlatform::Callbacks::UnsupportedStub(std::size_t Id) {
  // The table holds one function per id and is built at compile time. Id is not range-checked, so
  // it must be below StubCount.
  static constexpr auto Table = UnsupportedTable(std::make_index_sequence<StubCount>());
  return Table[Id];
}

StubFunction SimPlatform::Callbacks::PoisonedStub(std::size_t Id) {
  static constexpr auto Table = PoisonedTable(std::make_index_sequence<PoisonCount>());
  return Table[Id];
}

void SimPlatform::PoisonEntryServices() {
  using C = Callbacks;
  EFI_BOOT_SERVICES &Boot = Tables_->Boot;
  EFI_RUNTIME_SERVICES &Runtime = Tables_->Runtime;
  for (std::size_t I = 0; I < BootSlots; I++) {
    // Slots are 8 bytes wide and start right after the table header, so slot 3 is at HeaderSize +
    // 24.
    SetSlotAt(&Boot, HeaderSize + 8 * I, C::PoisonedStub(I));
  }
  for (std::size_t I = 0; I < RuntimeSlots; I++) {
    SetSlotAt(&Runtime, HeaderSize + 8 * I, C::PoisonedStub(BootSlots + I));
  }
  // These four follow the loops, which would otherwise overwrite the typed functions with the
  // generic ones.
  C::Typed<BootAllocatePoolSlot, C::PoisonedFor>(Boot.AllocatePool);
  C::Typed<BootFreePoolSlot, C::PoisonedFor>(Boot.FreePool);
  C::Typed<BootLocateProtocolSlot, C::PoisonedFor>(Boot.LocateProtocol);
  C::Typed<BootSlots + RuntimeGetVariableSlot, C::PoisonedFor>(Runtime.GetVariable);
  Boot.Hdr.Signature = Runtime.Hdr.Signature = 0xDEADDEADDEADDEADull;
  // The number added to B is the index PoisonName uses into PoisonProtocolNames: B + 6 is reported
  // with entry 6, so the two orders must change together.
  constexpr std::size_t B = PoisonProtocolBase;
  C::Typed<B + 0, C::PoisonedFor>(SmmBase2_.InSmm);
  C::Typed<B + 1, C::PoisonedFor>(SmmBase2_.GetSmstLocation);
  C::Typed<B + 2, C::PoisonedFor>(SmmAccess2_.Open);
  C::Typed<B + 3, C::PoisonedFor>(SmmAccess2_.Close);
  C::Typed<B + 4, C::PoisonedFor>(SmmAccess2_.Lock);
  C::Typed<B + 5, C::PoisonedFor>(SmmAccess2_.GetCapabilities);
  C::Typed<B + 6, C::PoisonedFor>(PowerButton_.Register);
  C::Typed<B + 7, C::PoisonedFor>(PowerButton_.UnRegister);
  C::Typed<B + 8, C::PoisonedFor>(Sx_.Register);
  C::Typed<B + 9, C::PoisonedFor>(Sx_.UnRegister);
}

// From here on a read or write of the boot or runtime table faults, so PoisonEntryServices, which
// writes to both, has to run first.
void SimPlatform::ProtectEntryTables() {
  // Not reached in tests: mprotect fails only on an unmapped or misaligned range.
  if (mprotect(Tables_, TablesMapSize_, PROT_NONE) != 0) std::abort();
}
