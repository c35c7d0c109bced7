/*
 * Serialises a GUID list as postfix bytecode: operands first, then the operators that fold them
 * into one value.
 */
#include "firmware/depex_encoder.h"

#include <cstring>

#include "firmware/depex_opcodes.h"

namespace depex {

std::vector<std::uint8_t> RequireAll(std::span<const EFI_GUID> Protocols) {
  std::vector<std::uint8_t> Out;
  if (Protocols.empty()) return {OpTrue, OpEnd};
  for (const EFI_GUID &Guid : Protocols) {
    Out.push_back(OpPush);
    std::uint8_t Bytes[sizeof Guid];
    std::memcpy(Bytes, &Guid, sizeof Guid);
    Out.insert(Out.end(), Bytes, Bytes + sizeof Bytes);
  }
  // Three GUIDs get two ANDs, leaving one stack value; one GUID gets none.
  for (std::size_t I = 1; I < Protocols.size(); I++) Out.push_back(OpAnd);
  Out.push_back(OpEnd);
  return Out;
}

}  // namespace depex
