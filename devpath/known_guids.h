// GUIDs that the to-text and from-text sides both recognise. Constant data,
// compared as 16 raw bytes with CompareGuidBytes.
#pragma once

#include "notifier/guid.h"

extern const EFI_GUID PcAnsiTerminalGuid;  // PC-ANSI terminal
extern const EFI_GUID Vt100TerminalGuid;  // VT-100 terminal
extern const EFI_GUID Vt100PlusTerminalGuid;  // VT-100+ terminal
extern const EFI_GUID VtUtf8TerminalGuid;  // VT-UTF8 terminal
extern const EFI_GUID UartFlowControlGuid;  // UART flow control (UartFlowCtrlNode)
extern const EFI_GUID SasDeviceGuid;  // SAS device (SasNode)
extern const EFI_GUID DebugPortGuid;  // debug port
extern const EFI_GUID VirtualDiskGuid;  // RAM disk: virtual disk
extern const EFI_GUID VirtualCdGuid;  // RAM disk: virtual CD
extern const EFI_GUID PersistentVirtualDiskGuid;  // RAM disk: persistent virtual disk
extern const EFI_GUID PersistentVirtualCdGuid;  // RAM disk: persistent virtual CD
