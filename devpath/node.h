// The 4-byte header that begins every device path node, and its accessors.
// Nodes have no alignment: every field is read and written byte-wise.
#pragma once

#include "uefi/unaligned.h"

struct EFI_DEVICE_PATH_PROTOCOL {
  UINT8 Type;
  UINT8 SubType;
  UINT8 Length[2];  // little-endian, header included
};
static_assert(sizeof(EFI_DEVICE_PATH_PROTOCOL) == 4 && alignof(EFI_DEVICE_PATH_PROTOCOL) == 1,
              "device path header");

constexpr UINT16 NodeHeaderSize = 4;
constexpr UINTN MaxNodeLength = 0xFFFF;

// Node families.
constexpr UINT8 HardwareDevicePath = 0x01;
constexpr UINT8 AcpiDevicePath = 0x02;
constexpr UINT8 MessagingDevicePath = 0x03;
constexpr UINT8 MediaDevicePath = 0x04;
constexpr UINT8 BbsDevicePath = 0x05;
constexpr UINT8 EndDevicePath = 0x7F;
constexpr UINT8 EndInstanceSubType = 0x01;
constexpr UINT8 EndEntireSubType = 0xFF;

inline UINT8 NodeType(const VOID *Node) { return ReadU8(Node, 0); }
inline UINT8 NodeSubType(const VOID *Node) { return ReadU8(Node, 1); }
inline UINT16 NodeLength(const VOID *Node) { return ReadU16(Node, 2); }

inline void SetNodeHeader(VOID *Node, UINT8 Type, UINT8 SubType, UINT16 Length) {
  WriteU8(Node, 0, Type);
  WriteU8(Node, 1, SubType);
  WriteU16(Node, 2, Length);
}

inline const UINT8 *NodeBytes(const VOID *Node, UINTN Offset) {
  return static_cast<const UINT8 *>(Node) + Offset;
}
inline UINT8 *NodeBytes(VOID *Node, UINTN Offset) { return static_cast<UINT8 *>(Node) + Offset; }
