// The services the entry point uses: the boot-services FreePool, GetVariable,
// SMM Base2, SMM Access2 and the SMRAM pool of the SMST.
#include "platform/sim_callbacks.h"

// Answers a module's calls as the firmware would and records them. Each service callback takes the
// CallLog_ size as its sequence number and then asks Enter. When Enter returns true, its Status is
// the answer and the normal work is skipped; otherwise the answer comes from the platform's state,
// such as InSmm_, SmramMap_ or Pool_. The EFIAPI callbacks end in Note, so services with several
// early returns keep those in an Answer helper and still trace through one exit. FreePool here
// files the pointer in BootFreed_ before Enter, so a failed call is recorded too.
EFI_STATUS EFIAPI SimPlatform::Callbacks::FreePool(VOID *Buffer) {
  EFI_STATUS Status;
  P().BootFreed_.push_back(Buffer);
  const std::size_t Sequence = P().CallLog_.size();
  // Boot services hand out no pool here; the record is what matters.
  if (!P().Enter(PlatformCall::FreePool, Status)) {
    Status = Buffer == nullptr ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
  }
  Note(Sequence, [&] {
    return "FreePool " + P().BlockName(Buffer) + (P().Pool_.InRegion(Buffer) ? " (in SMRAM)" : "") +
           Arrow(Status);
  });
  return Status;
}

EFI_STATUS EFIAPI SimPlatform::Callbacks::GetVariable(const CHAR16 *Name, const EFI_GUID *Vendor,
                                                      UINT32 *Attributes, UINTN *DataSize,
                                                      VOID *Data) {
  EFI_STATUS Status;
  const std::size_t Sequence = P().CallLog_.size();
  // DataSize is both input and output, so the caller's size is turned into text before Get can
  // overwrite it. The trace then shows the size going in and the size coming out.
  const std::string SizeIn = DataSize == nullptr ? "null" : std::to_string(*DataSize);
  // On an injected failure the caller's buffer is filled with 0x01 for the size passed in, and
  // *DataSize stays as it was. Code that reads the data without checking the status then sees
  // nonzero bytes.
  if (P().Enter(PlatformCall::GetVariable, Status)) {
    // What an injected failure leaves in the buffer is unspecified.
    if (DataSize != nullptr && Data != nullptr) std::memset(Data, 0x01, *DataSize);
  } else {
    Status = P().Variables_.Get(Name, Vendor, Attributes, DataSize, Data);
  }
  Note(Sequence, [&] {
    return "GetVariable " + Utf16Text(Name) + " " +
           (Vendor == nullptr ? "null" : published::GuidText(*Vendor)) + " size " + SizeIn +
           Arrow(Status) + (DataSize == nullptr ? "" : " size " + std::to_string(*DataSize));
  });
  return Status;
}

EFI_STATUS EFIAPI SimPlatform::Callbacks::InSmm(const EFI_SMM_BASE2_PROTOCOL *This,
                                                BOOLEAN *InSmram) {
  const std::size_t Sequence = P().CallLog_.size();
  const EFI_STATUS Status = InSmmAnswer(This, InSmram);
  Note(Sequence, [&] {
    // With a null InSmram nothing is dereferenced and the line ends at the status. With a non-null
    // one, every path through InSmmAnswer has stored a value by now.
    return "InSmm" + Arrow(Status) + (InSmram == nullptr ? "" : *InSmram ? " TRUE" : " FALSE");
  });
  return Status;
}

EFI_STATUS SimPlatform::Callbacks::InSmmAnswer(const EFI_SMM_BASE2_PROTOCOL *, BOOLEAN *InSmram) {
  EFI_STATUS Status;
  // Enter comes before the null check, so an injected failure wins over EFI_INVALID_PARAMETER. The
  // flag is still set to FALSE for a caller that ignores the status.
  if (P().Enter(PlatformCall::InSmm, Status)) {
    if (InSmram != nullptr) *InSmram = FALSE;
    return Status;
  }
  if (InSmram == nullptr) return EFI_INVALID_PARAMETER;
  *InSmram = P().InSmm_ ? TRUE : FALSE;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SimPlatform::Callbacks::GetSmstLocation(const EFI_SMM_BASE2_PROTOCOL *This,
                                                          EFI_SMM_SYSTEM_TABLE2 **Smst) {
  const std::size_t Sequence = P().CallLog_.size();
  const EFI_STATUS Status = GetSmstLocationAnswer(This, Smst);
  Note(Sequence, [&] { return "GetSmstLocation" + Arrow(Status); });
  return Status;
}

EFI_STATUS SimPlatform::Callbacks::GetSmstLocationAnswer(const EFI_SMM_BASE2_PROTOCOL *,
                                                         EFI_SMM_SYSTEM_TABLE2 **Smst) {
  EFI_STATUS Status;
  if (P().Enter(PlatformCall::GetSmstLocation, Status)) return Status;
  if (Smst == nullptr) return EFI_INVALID_PARAMETER;
  // The table is handed out only while InSmm_ is set. This and the other failure returns leave
  // *Smst untouched.
  if (!P().InSmm_) return EFI_UNSUPPORTED;
  *Smst = &P().Smst_;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SimPlatform::Callbacks::GetCapabilities(const EFI_SMM_ACCESS2_PROTOCOL *This,
                                                          UINTN *SmramMapSize,
                                                          EFI_SMRAM_DESCRIPTOR *SmramMap) {
  const std::size_t Sequence = P().CallLog_.size();
  const std::string SizeIn = SmramMapSize == nullptr ? "null" : std::to_string(*SmramMapSize);
  const EFI_STATUS Status = GetCapabilitiesAnswer(This, SmramMapSize, SmramMap);
  Note(Sequence, [&] {
    return "GetCapabilities size " + SizeIn + Arrow(Status) +
           (SmramMapSize == nullptr ? "" : " size " + std::to_string(*SmramMapSize));
  });
  return Status;
}

// Supports the usual two-call pattern. With two 32-byte descriptors and a slack of 8, Needed is
// 72: a call with size 0 stores 72 and returns EFI_BUFFER_TOO_SMALL, and a second call with 72
// copies 64 bytes, zeroes 8 and reports 72.
EFI_STATUS SimPlatform::Callbacks::GetCapabilitiesAnswer(const EFI_SMM_ACCESS2_PROTOCOL *,
                                                         UINTN *SmramMapSize,
                                                         EFI_SMRAM_DESCRIPTOR *SmramMap) {
  EFI_STATUS Status;
  if (P().Enter(PlatformCall::GetCapabilities, Status)) return Status;
  if (SmramMapSize == nullptr) return EFI_INVALID_PARAMETER;
  const std::size_t Records = P().SmramMap_.size() * sizeof(EFI_SMRAM_DESCRIPTOR);
  const std::size_t Needed = Records + P().SmramMapSlack_;
  // The size is tested before the map pointer, which lets a caller ask for the size with a null
  // map.
  if (*SmramMapSize < Needed) {
    *SmramMapSize = Needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (SmramMap == nullptr && Needed != 0) return EFI_INVALID_PARAMETER;
  if (Records != 0) std::memcpy(SmramMap, P().SmramMap_.data(), Records);
  // The slack makes the reported size larger than the records alone, so it need not be a multiple
  // of the descriptor size. The extra bytes are zeroed so that they hold no stale data.
  if (P().SmramMapSlack_ != 0) {
    std::memset(reinterpret_cast<std::uint8_t *>(SmramMap) + Records, 0, P().SmramMapSlack_);
  }
  *SmramMapSize = Needed;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SimPlatform::Callbacks::SmmAllocatePool(EFI_MEMORY_TYPE Type, UINTN Size,
                                                          VOID **Buffer) {
  const std::size_t Sequence = P().CallLog_.size();
  const EFI_STATUS Status = SmmAllocatePoolAnswer(Type, Size, Buffer);
  Note(Sequence, [&] {
    std::string Line = "SmmAllocatePool type ";
    Line += std::to_string(Type);
    Line += " size ";
    Line += std::to_string(Size);
    Line += Arrow(Status);
    // *Buffer is read only on success, since a failed call may have left it unset.
    if (Status == EFI_SUCCESS) {
      Line += ' ';
      Line += P().BlockName(*Buffer);
    }
    return Line;
  });
  return Status;
}

EFI_STATUS SimPlatform::Callbacks::SmmAllocatePoolAnswer(EFI_MEMORY_TYPE Type, UINTN Size,
                                                         VOID **Buffer) {
  EFI_STATUS Status;
  if (P().Enter(PlatformCall::SmmAllocatePool, Status)) return Status;
  // The type is logged before the range check, so a refused type is recorded as well. A call that
  // Enter fails is not.
  P().AllocationTypes_.push_back(Type);
  if (Type >= EfiMaxMemoryType) return EFI_INVALID_PARAMETER;
  Status = P().Pool_.Allocate(Size, Buffer);
  if (Status == EFI_SUCCESS) P().AllocatedBlocks_.push_back(*Buffer);
  return Status;
}

EFI_STATUS EFIAPI SimPlatform::Callbacks::SmmFreePool(VOID *Buffer) {
  const std::size_t Sequence = P().CallLog_.size();
  // Size and liveness must be read before Free, which ends the block's life; the trace line needs
  // both afterwards.
  const std::size_t Size = P().Pool_.BlockSize(Buffer);
  const bool Live = P().Pool_.IsLiveBlock(Buffer);
  EFI_STATUS Status;
  // An injected failure skips Free, so the block stays in the pool and still counts as in use.
  if (!P().Enter(PlatformCall::SmmFreePool, Status)) Status = P().Pool_.Free(Buffer);
  Note(Sequence, [&] {
    return "SmmFreePool " + P().BlockName(Buffer) +
           (Live ? " size " + std::to_string(Size) : " (no live block)") + Arrow(Status);
  });
  return Status;
}
