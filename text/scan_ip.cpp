// IPv4 and IPv6 addresses, each with an optional '/' prefix length that is
// checked and then dropped. Text after the address is ignored, and neither
// routine reports where it stopped. The address is built locally and copied
// out only on success.
//
// Every number is read by the rules of the checked readers (leading zeros
// skipped, at most MaxTextLength characters of text from the first number on),
// but by small local loops: any value beyond what the caller accepts fails the
// whole address, so a loop can stop as soon as the value is too large, and the
// text's limit check is made once at the end from where reading stopped.
#include "notifier/pool.h"
#include "text/scan.h"
#include "text/scan_internal.h"

// What DecimalDigitOf gives for the units that may end an octet.
constexpr UINT32 DotStop = static_cast<UINT32>(u'.' - u'0');
constexpr UINT32 SlashStop = static_cast<UINT32>(u'/' - u'0');
constexpr UINT32 NulStop = static_cast<UINT32>(0 - u'0');

// Reads the decimal octet starting at Cursor: up to three digits at fixed
// offsets, then, for a longer number (leading zeros), digit by digit, stopping
// once the value exceeds 255. Returns where reading stopped, setting *Octet
// and *Stop (DecimalDigitOf the unit there, so that the caller tells the
// separator without reading it again); or returns null when there is no
// digit or the value is above 255. Inlined into each of the four octets'
// places, so that no octet index is kept.
__attribute__((always_inline)) static inline const CHAR16 *ReadOctet(const CHAR16 *Cursor, UINT32 *Octet,
                                                                     UINT32 *Stop) {
  UINT32 Number = DecimalDigitOf(Cursor[0]);
  if (Number >= 10) {
    return nullptr;
  }
  UINT32 Digit = DecimalDigitOf(Cursor[1]);
  if (Digit >= 10) {
    *Octet = Number;
    *Stop = Digit;
    return Cursor + 1;
  }
  Number = Number * 10 + Digit;
  Digit = DecimalDigitOf(Cursor[2]);
  if (Digit >= 10) {
    *Octet = Number;
    *Stop = Digit;
    return Cursor + 2;
  }
  Number = Number * 10 + Digit;
  Digit = DecimalDigitOf(Cursor[3]);
  Cursor += 3;
  if (Digit >= 10) {
    if (Number > 255) {
      return nullptr;
    }
    *Octet = Number;
    *Stop = Digit;
    return Cursor;
  }
  for (; Digit < 10 && Number <= 255; Digit = DecimalDigitOf(*Cursor)) {
    Number = Number * 10 + Digit;
    Cursor++;
  }
  if (Number > 255) {
    return nullptr;
  }
  *Octet = Number;
  *Stop = Digit;
  return Cursor;
}

// Packed holds the address's four bytes as they lie in memory.
__attribute__((always_inline)) static inline void StoreIpv4(EFI_IPv4_ADDRESS *Address, UINT32 Packed) {
  __builtin_memcpy(Address->Addr, &Packed, sizeof(Packed));
}

// The rare end of ParseIpv4Text, when reading did not stop at the NUL within
// the limit: the limit check, then the store. Out of line, so that the
// scanner keeps nothing across a call.
__attribute__((noinline)) static EFI_STATUS StoreIpv4WithinLimit(const CHAR16 *Text, const CHAR16 *Cursor,
                                                                 EFI_IPv4_ADDRESS *Address, UINT32 Packed) {
  if (TextAboveLimitScan(Text, Cursor)) {
    return EFI_UNSUPPORTED;
  }
  StoreIpv4(Address, Packed);
  return EFI_SUCCESS;
}

// Four decimal octets separated by '.', each up to 255 with any number of
// leading zeros; then any number of '/' prefixes, each up to 32.
EFI_STATUS ParseIpv4Text(const CHAR16 *Text, EFI_IPv4_ADDRESS *Address) {
  if (Text == nullptr || Address == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  UINT8 Octets[4];
  UINT32 Octet;
  UINT32 Stop;
  const CHAR16 *Cursor = ReadOctet(Text, &Octet, &Stop);
  if (Cursor == nullptr || Stop != DotStop) {
    return EFI_UNSUPPORTED;
  }
  Octets[0] = static_cast<UINT8>(Octet);
  Cursor = ReadOctet(Cursor + 1, &Octet, &Stop);
  if (Cursor == nullptr || Stop != DotStop) {
    return EFI_UNSUPPORTED;
  }
  Octets[1] = static_cast<UINT8>(Octet);
  Cursor = ReadOctet(Cursor + 1, &Octet, &Stop);
  if (Cursor == nullptr || Stop != DotStop) {
    return EFI_UNSUPPORTED;
  }
  Octets[2] = static_cast<UINT8>(Octet);
  Cursor = ReadOctet(Cursor + 1, &Octet, &Stop);
  if (Cursor == nullptr) {
    return EFI_UNSUPPORTED;
  }
  Octets[3] = static_cast<UINT8>(Octet);
  // Any number of '/' prefixes, each up to 32; they are not kept. A '/' not
  // followed by a digit ends the address.
  while (Stop == SlashStop) {
    Cursor++;
    UINT32 Digit = DecimalDigitOf(*Cursor);
    if (Digit >= 10) {
      break;
    }
    UINT32 Prefix = 0;
    for (; Digit < 10; Digit = DecimalDigitOf(*Cursor)) {
      Prefix = Prefix * 10 + Digit;
      if (Prefix > 32) {
        return EFI_UNSUPPORTED;
      }
      Cursor++;
    }
    Stop = Digit;
  }
  UINT32 Packed;
  __builtin_memcpy(&Packed, Octets, sizeof(Packed));
  if (Stop != NulStop || static_cast<UINTN>(Cursor - Text) > MaxTextLength) {
    return StoreIpv4WithinLimit(Text, Cursor, Address, Packed);
  }
  StoreIpv4(Address, Packed);
  return EFI_SUCCESS;
}

// The value of a hexadecimal digit, or 16 or more for any other code unit:
// decimal digits, which groups are mostly made of, by arithmetic, and the
// rest through HexDigitTable.
static inline UINT32 HexValueOf(CHAR16 Ch) {
  const UINT32 Decimal = static_cast<UINT32>(Ch) - u'0';
  if (Decimal < 10) {
    return Decimal;
  }
  return HexDigitOf(Ch);
}

// Groups of hexadecimal digits separated by ':', at most one '::' standing for
// a run of zero groups, then optionally '/' and a decimal prefix up to 128.
//
// A group is what the hexadecimal reader consumes, and it may consume at most
// four characters: its leading zeros and an 'x' after them count, so '0x1' is
// the group 1 and '00001' is refused. Eight groups end the address; a ':' after
// the eighth is left unread. Bytes are in network order.
EFI_STATUS ParseIpv6Text(const CHAR16 *Text, EFI_IPv6_ADDRESS *Address) {
  if (Text == nullptr || Address == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // The groups read, in network order, at their reading index; those after a
  // '::' move to the end once the count is known. Unread groups stay zero.
  UINT16 Groups[8] = {};
  UINTN Index = 0;        // groups read
  UINTN CompressAt = 8;   // group index where '::' stands; 8 while there is none
  const CHAR16 *Cursor = Text;
  // Where the limit check starts: the first number, group or prefix; none
  // when the text is a bare '::'.
  const CHAR16 *FirstNumber = Text;
  UINT32 Digit = HexValueOf(*Cursor);
  if (Digit >= 16) {
    if (Cursor[0] != u':' || Cursor[1] != u':') {
      return EFI_UNSUPPORTED;
    }
    CompressAt = 0;
    Cursor += 2;
    FirstNumber = Cursor;
    Digit = HexValueOf(*Cursor);
    if (Digit >= 16) {
      if (*Cursor != u'/') {
        FirstNumber = nullptr;
        goto Done;
      }
      FirstNumber = Cursor + 1;
      goto Prefix;
    }
  }
  for (;;) {
    // A group, starting at Cursor with the digit Digit: what the hexadecimal
    // reader would consume, at most four characters. Zeros add nothing to the
    // value, so they are read as digits; an 'x' is taken once, right after a
    // run of zeros only.
    {
      UINT32 Group = Digit;
      if (Digit != 0) {
        // The usual group: no leading zero, so no 'x' can follow; up to three
        // more digits, each read only once the one before it was a digit. A
        // ':' is the likely end, so it is looked for before the digit.
        if (*++Cursor != u':' && (Digit = HexValueOf(*Cursor)) < 16) {
          Group = (Group << 4) | Digit;
          if (*++Cursor != u':' && (Digit = HexValueOf(*Cursor)) < 16) {
            Group = (Group << 4) | Digit;
            if (*++Cursor != u':' && (Digit = HexValueOf(*Cursor)) < 16) {
              Group = (Group << 4) | Digit;
              if (*++Cursor != u':' && HexValueOf(*Cursor) < 16) {
                return EFI_UNSUPPORTED;
              }
            }
          }
        }
      } else {
        UINTN Used = 1;
        bool TookX = false;
        for (Cursor++;; Cursor++) {
          Digit = HexValueOf(*Cursor);
          if (Digit < 16) {
            Group = (Group << 4) | Digit;
          } else if (Group == 0 && !TookX && (*Cursor | 0x20) == u'x') {
            TookX = true;
          } else {
            break;
          }
          if (++Used > 4) {
            return EFI_UNSUPPORTED;
          }
        }
      }
      Groups[Index] = __builtin_bswap16(static_cast<UINT16>(Group));
      Index++;
    }
    if (*Cursor == u':') {
      if (Index == 8) {
        break;  // the ':' after eight groups is not read
      }
      // A decimal digit is the likely next unit, then the second ':' of a
      // '::', then a letter digit.
      Digit = DecimalDigitOf(*++Cursor);
      if (Digit < 10) {
        continue;
      }
      if (*Cursor != u':') {
        Digit = HexDigitOf(*Cursor);
        if (Digit != NotHexDigit) {
          continue;
        }
        return EFI_UNSUPPORTED;
      }
      if (CompressAt != 8) {
        return EFI_UNSUPPORTED;  // a second '::'
      }
      CompressAt = Index;
      Digit = HexValueOf(*++Cursor);
      if (Digit < 16) {
        continue;
      }
      if (*Cursor != u'/') {
        break;
      }
      goto Prefix;  // '/' right after '::'
    }
    if (*Cursor == u'.') {
      // A dotted IPv4 tail ("::ffff:1.2.3.4"): its first octet would be taken
      // as a group and the rest dropped, giving another address. Refused.
      return EFI_UNSUPPORTED;
    }
    if (*Cursor != u'/') {
      break;
    }
  Prefix : {
    // Cursor at the '/'; then a decimal prefix length up to 128 that starts
    // with a digit of the hexadecimal class and consumes at least one
    // character.
    Cursor++;
    if (HexDigitOf(*Cursor) == NotHexDigit) {
      return EFI_UNSUPPORTED;  // nothing, or a ':', after the '/'
    }
    const CHAR16 *Start = Cursor;
    while (*Cursor == u'0') {
      Cursor++;
    }
    UINT32 Length = 0;
    for (UINT32 Value = DecimalDigitOf(*Cursor); Value < 10; Value = DecimalDigitOf(*Cursor)) {
      Length = Length * 10 + Value;
      if (Length > 128) {
        return EFI_UNSUPPORTED;
      }
      Cursor++;
    }
    if (Cursor == Start) {
      return EFI_UNSUPPORTED;  // a hexadecimal letter where the prefix should be
    }
    break;
  }
  }
Done:
  if (CompressAt != 8 ? Index == 8 : Index < 8) {
    return EFI_UNSUPPORTED;
  }
  // Without a '::' (CompressAt 8) only eight groups got here, so CompressAt
  // equals Index and nothing moves.
  if (CompressAt != Index) {
    // The groups after '::' end the address; the run between is zero. At
    // least one zero group stands for the '::', so each group moves up.
    const UINTN Gap = 8 - Index;
    UINTN From = Index;
    do {
      From--;
      Groups[From + Gap] = Groups[From];
      Groups[From] = 0;
    } while (From != CompressAt);
  }
  if (FirstNumber != nullptr && TextAboveLimit(FirstNumber, Cursor)) {
    return EFI_UNSUPPORTED;
  }
  __builtin_memcpy(Address->Addr, Groups, sizeof(Groups));
  return EFI_SUCCESS;
}
