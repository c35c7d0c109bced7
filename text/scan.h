// Reading numbers, GUIDs, hex byte strings and IP addresses out of CHAR16 text.
// None of these allocates or keeps state. A routine that fails leaves its result
// record untouched.
#pragma once

#include "uefi/base.h"

UINTN HexDigitValue(CHAR16 Ch);
UINTN WideLengthBounded(const CHAR16 *Text, UINTN Bound);
UINTN AsciiLengthBounded(const CHAR8 *Text);

EFI_STATUS ParseDecimalChecked(const CHAR16 *Text, const CHAR16 **End, UINT64 *Value);
EFI_STATUS ParseHexChecked(const CHAR16 *Text, const CHAR16 **End, UINT64 *Value);
UINT64 ParseHexValue(const CHAR16 *Text);
UINTN ParseNumber(const CHAR16 *Text);
void ParseNumber64(const CHAR16 *Text, UINT64 *Value);
EFI_STATUS ParseHexBytes(const CHAR16 *Text, UINTN Length, UINT8 *Bytes, UINTN BytesSize);
EFI_STATUS ParseGuidText(const CHAR16 *Text, EFI_GUID *Guid);
EFI_STATUS ParseIpv4Text(const CHAR16 *Text, EFI_IPv4_ADDRESS *Address);
EFI_STATUS ParseIpv6Text(const CHAR16 *Text, EFI_IPv6_ADDRESS *Address);
