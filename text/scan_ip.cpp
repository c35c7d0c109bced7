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

// Four decimal octets separated by '.', each up to 255 with any number of
// leading zeros; then any number of '/' prefixes, each up to 32.
EFI_STATUS ParseIpv4Text(const CHAR16 *Text, EFI_IPv4_ADDRESS *Address) {
  if (Text == nullptr || Address == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const CHAR16 *Cursor = Text;
  UINT8 Octets[4];
  for (UINTN Index = 0; Index < 4; Index++) {
    if (Index != 0) {
      if (*Cursor != u'.') {
        return EFI_UNSUPPORTED;
      }
      Cursor++;
    }
    // Up to three digits straight; a longer number (leading zeros) goes on
    // digit by digit, stopping once it exceeds 255.
    UINT32 Number = DecimalDigitOf(Cursor[0]);
    if (Number >= 10) {
      return EFI_UNSUPPORTED;
    }
    UINT32 Digit = DecimalDigitOf(Cursor[1]);
    Cursor++;
    if (Digit < 10) {
      Number = Number * 10 + Digit;
      Digit = DecimalDigitOf(Cursor[1]);
      Cursor++;
      if (Digit < 10) {
        Number = Number * 10 + Digit;
        Cursor++;
        for (Digit = DecimalDigitOf(*Cursor); Digit < 10 && Number <= 255; Digit = DecimalDigitOf(*Cursor)) {
          Number = Number * 10 + Digit;
          Cursor++;
        }
        if (Number > 255) {
          return EFI_UNSUPPORTED;
        }
      }
    }
    Octets[Index] = static_cast<UINT8>(Number);
  }
  // Any number of '/' prefixes, each up to 32; they are not kept. A '/' not
  // followed by a digit ends the address.
  while (*Cursor == u'/') {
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
  }
  if (TextAboveLimit(Text, Cursor)) {
    return EFI_UNSUPPORTED;
  }
  // Fixed-size result: the compiler moves it with plain stores, no call.
  __builtin_memcpy(Address->Addr, Octets, sizeof(Octets));
  return EFI_SUCCESS;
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
  // The groups read, packed in order, the first in the most significant bits:
  // those before '::' move to Head when it is met, Tail takes the rest.
  unsigned __int128 Head = 0;
  unsigned __int128 Tail = 0;
  UINTN Index = 0;        // groups read
  UINTN CompressAt = 8;   // group index where '::' stands; 8 while there is none
  const CHAR16 *Cursor = Text;
  const CHAR16 *FirstNumber = nullptr;  // where the limit check starts
  for (;;) {
    UINT8 Digit = HexDigitOf(*Cursor);
    if (Digit == NotHexDigit) {
      // A single ':' between groups has already been skipped below, so a ':'
      // here is the second of a '::' (or the first, at the start).
      if (*Cursor != u':' || CompressAt != 8) {
        return EFI_UNSUPPORTED;
      }
      CompressAt = Index;
      Head = Tail;
      Tail = 0;
      Cursor++;
      if (Index == 0) {
        if (*Cursor != u':') {
          return EFI_UNSUPPORTED;
        }
        Cursor++;
      }
      Digit = HexDigitOf(*Cursor);
      if (Digit == NotHexDigit) {
        if (*Cursor != u'/') {
          break;
        }
        goto Prefix;  // '/' right after '::'
      }
    }
    {
      // A group: what the hexadecimal reader would consume, at most four
      // characters. Zeros add nothing to the value, so they are read as
      // digits; an 'x' is taken once, right after a run of zeros only.
      if (FirstNumber == nullptr) {
        FirstNumber = Cursor;
      }
      UINT32 Group = Digit;
      if (Digit != 0) {
        // The usual group: no leading zero, so no 'x' can follow; up to three
        // more digits, each read only once the one before it was a digit.
        Cursor++;
        if ((Digit = HexDigitOf(*Cursor)) != NotHexDigit) {
          Group = (Group << 4) | Digit;
          Cursor++;
          if ((Digit = HexDigitOf(*Cursor)) != NotHexDigit) {
            Group = (Group << 4) | Digit;
            Cursor++;
            if ((Digit = HexDigitOf(*Cursor)) != NotHexDigit) {
              Group = (Group << 4) | Digit;
              Cursor++;
              if (HexDigitOf(*Cursor) != NotHexDigit) {
                return EFI_UNSUPPORTED;
              }
            }
          }
        }
      } else {
        UINTN Used = 1;
        bool TookX = false;
        for (Cursor++;; Cursor++) {
          Digit = HexDigitOf(*Cursor);
          if (Digit != NotHexDigit) {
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
      Tail = (Tail << 16) | Group;
      Index++;
    }
    if (*Cursor == u'.') {
      // A dotted IPv4 tail ("::ffff:1.2.3.4"): its first octet would be taken
      // as a group and the rest dropped, giving another address. Refused.
      return EFI_UNSUPPORTED;
    }
    if (*Cursor == u':') {
      if (Index == 8) {
        break;  // the ':' after eight groups is not read
      }
      Cursor++;
      continue;
    }
    if (*Cursor != u'/') {
      break;
    }
  Prefix : {
    // '/', then a decimal prefix length up to 128 that starts with a digit of
    // the hexadecimal class and consumes at least one character.
    Cursor++;
    if (HexDigitOf(*Cursor) == NotHexDigit) {
      return EFI_UNSUPPORTED;  // nothing, or a ':', after the '/'
    }
    if (FirstNumber == nullptr) {
      FirstNumber = Cursor;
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
  if (CompressAt != 8 ? Index == 8 : Index < 8) {
    return EFI_UNSUPPORTED;
  }
  if (FirstNumber != nullptr && TextAboveLimit(FirstNumber, Cursor)) {
    return EFI_UNSUPPORTED;
  }
  // The groups after '::' end the address; the run between is zero.
  unsigned __int128 Value = Tail;
  if (CompressAt != 8 && CompressAt != 0) {
    Value |= Head << (16 * (8 - CompressAt));
  }
  // Network order: the most significant byte first. Each half is stored as
  // one word, so that the copy's word loads are served from those stores.
  const UINT64 High = __builtin_bswap64(static_cast<UINT64>(Value >> 64));
  const UINT64 Low = __builtin_bswap64(static_cast<UINT64>(Value));
  UINT8 Bytes[16];
  __builtin_memcpy(Bytes, &High, 8);
  __builtin_memcpy(Bytes + 8, &Low, 8);
  __builtin_memcpy(Address->Addr, Bytes, sizeof(Bytes));
  return EFI_SUCCESS;
}
