#include "walk/string_read_back.h"

namespace {

// The characters of one node's parameters, in written order, as the walker and
// the parser read them. Depth counts the parentheses opened inside the node's
// own and not yet closed.
struct ParamScan {
  UINTN Depth;
  BOOLEAN Broken;  // a ',' (which ends the parameter) or a ')' that closes the node early
};

// '(' ')' ',' '/' all lie in 0x28-0x2F, so most characters take one compare.
constexpr UINT16 SyntaxLow = u'(';
constexpr UINT16 SyntaxSpan = u'/' - u'(';

inline BOOLEAN MaybeSyntax(UINT16 Ch) { return static_cast<UINT16>(Ch - SyntaxLow) <= SyntaxSpan; }

inline void ScanParam(ParamScan *Scan, UINT16 Ch) {
  if (Ch == u',') {
    Scan->Broken = TRUE;
  } else if (Ch == u'(') {
    Scan->Depth++;
  } else if (Ch == u')') {
    if (Scan->Depth == 0) {
      Scan->Broken = TRUE;
    } else {
      Scan->Depth--;
    }
  }
}

inline BOOLEAN ParamsReadBack(const ParamScan &Scan) { return !Scan.Broken && Scan.Depth == 0; }

// Scans the ASCII bytes Node[Offset, End).
void ScanAscii(ParamScan *Scan, const VOID *Node, UINTN Offset, UINTN End) {
  for (; Offset < End; Offset++) {
    const UINT8 Ch = ReadU8(Node, Offset);
    if (MaybeSyntax(Ch)) {
      ScanParam(Scan, Ch);
    }
  }
}

// Offset of the first zero byte in Node[Offset, Length), or Length when none.
UINTN AsciiNul(const VOID *Node, UINTN Offset, UINTN Length) {
  while (Offset < Length && ReadU8(Node, Offset) != 0) {
    Offset++;
  }
  return Offset;
}

// Eight CHAR16 units as one 128-bit vector. The host and the image are both
// little-endian x86-64 with SSE2, so each unit is one 16-bit lane at its own
// value, and the generic vector code below compiles to a few SSE2 operations.
typedef UINT16 EightUnits __attribute__((vector_size(16)));
typedef char SixteenBytes __attribute__((vector_size(16)));

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the unit mask reads units as little-endian lanes");

// The eight units at Node[Offset, Offset + 16): a mask with two bits set, at
// bytes 2i and 2i + 1, for each unit i that is zero, '(', ')', ',' or '/'.
// Zero when none is; otherwise its lowest set bit is the byte offset of the
// first such unit.
inline UINT32 PathStopUnits(const VOID *Node, UINTN Offset) {
  EightUnits Units;
  __builtin_memcpy(&Units, static_cast<const UINT8 *>(Node) + Offset, sizeof(Units));
  constexpr UINT16 Close = u')', Comma = u',', Slash = u'/';
  const auto Flagged = (Units == 0) | ((Units | 1) == Close) | (Units == Comma) | (Units == Slash);
  return static_cast<UINT32>(__builtin_ia32_pmovmskb128(reinterpret_cast<SixteenBytes>(Flagged)));
}

// The characters the walker reads as part of a keyword.
inline BOOLEAN IsKeywordCharacter(UINT16 Ch) {
  return (Ch >= u'A' && Ch <= u'Z') || (Ch >= u'a' && Ch <= u'z') || (Ch >= u'0' && Ch <= u'9') ||
         Ch == u'-' || Ch == u'_';
}

}  // namespace

BOOLEAN AsciiParamReadsBack(const VOID *Node, UINTN Offset, UINTN Length) {
  const UINTN Nul = AsciiNul(Node, Offset, Length);
  if (Nul == Length) {
    return FALSE;
  }
  ParamScan Scan = {};
  ScanAscii(&Scan, Node, Offset, Nul);
  return ParamsReadBack(Scan);
}

BOOLEAN AcpiExStringsReadBack(const VOID *Node, UINTN Offset, UINTN Length, BOOLEAN EachAlone) {
  const UINTN HidEnd = AsciiNul(Node, Offset, Length);
  if (HidEnd == Length) {
    return FALSE;
  }
  const UINTN UidEnd = AsciiNul(Node, HidEnd + 1, Length);
  if (UidEnd == Length) {
    return FALSE;
  }
  const UINTN CidEnd = AsciiNul(Node, UidEnd + 1, Length);
  if (CidEnd == Length) {
    return FALSE;
  }
  // Written order: HID, CID, UID.
  const UINTN Starts[3] = {Offset, UidEnd + 1, HidEnd + 1};
  const UINTN Ends[3] = {HidEnd, CidEnd, UidEnd};
  ParamScan Scan = {};
  for (UINTN String = 0; String < 3; String++) {
    ScanAscii(&Scan, Node, Starts[String], Ends[String]);
    if (EachAlone && Scan.Depth != 0) {
      return FALSE;
    }
  }
  return ParamsReadBack(Scan);
}

BOOLEAN AsciiToEndReadsBack(const VOID *Node, UINTN Offset, UINTN Length) {
  if (AsciiNul(Node, Offset, Length) != Length) {
    return FALSE;
  }
  ParamScan Scan = {};
  ScanAscii(&Scan, Node, Offset, Length);
  return ParamsReadBack(Scan);
}

BOOLEAN AsciiFieldReadsBack(const VOID *Node, UINTN Offset, UINTN End) {
  const UINTN Nul = AsciiNul(Node, Offset, End);
  for (UINTN Rest = Nul; Rest < End; Rest++) {
    if (ReadU8(Node, Rest) != 0) {
      return FALSE;
    }
  }
  ParamScan Scan = {};
  ScanAscii(&Scan, Node, Offset, Nul);
  return ParamsReadBack(Scan);
}

BOOLEAN WideToEndReadsBack(const VOID *Node, UINTN Offset, UINTN Length) {
  ParamScan Scan = {};
  for (; Offset + 1 < Length; Offset += 2) {
    const UINT16 Ch = ReadU16(Node, Offset);
    if (!MaybeSyntax(Ch)) {
      if (Ch == 0) {
        return FALSE;
      }
      continue;
    }
    ScanParam(&Scan, Ch);
  }
  return ParamsReadBack(Scan);
}

BOOLEAN BarePathReadsBack(const VOID *Node, UINTN Offset, UINTN Length, BOOLEAN InPath) {
  const UINTN Start = Offset;
  // Keyword characters and then '(' make a keyword node.
  while (Offset + 1 < Length && IsKeywordCharacter(ReadU16(Node, Offset))) {
    Offset += 2;
  }
  if (Offset != Start && Offset + 1 < Length && ReadU16(Node, Offset) == u'(') {
    return FALSE;
  }
  UINTN Depth = 0;
  for (;;) {
    // Eight units with no stop among them (most of a path) are passed over
    // whole; otherwise the scan moves to the first stop.
    UINT32 Flagged;
    if (Length - Offset >= 16) {
      Flagged = PathStopUnits(Node, Offset);
      if (Flagged == 0) {
        Offset += 16;
        continue;
      }
    } else {
      // Fewer than eight units are left: the eight that end with the last
      // whole unit are looked at, those before Offset masked off. A node too
      // short for that is looked at unit by unit.
      const UINTN Rest = (Length - Offset) & ~static_cast<UINTN>(1);
      if (Rest == 0) {
        return FALSE;  // no terminator
      }
      if (Offset + Rest >= 16) {
        const UINTN Base = Offset + Rest - 16;
        Flagged = PathStopUnits(Node, Base) >> (Offset - Base);
        if (Flagged == 0) {
          return FALSE;  // no terminator
        }
      } else {
        Flagged = 1;
      }
    }
    Offset += static_cast<UINTN>(__builtin_ctz(Flagged));
    const UINT16 Ch = ReadU16(Node, Offset);
    if (Ch == 0) {
      break;
    }
    if (Ch == u'(') {
      Depth++;
    } else if (Ch == u')') {
      if (Depth == 0) {
        return FALSE;
      }
      Depth--;
    } else if (InPath && Depth == 0 && (Ch == u'/' || Ch == u',')) {
      return FALSE;
    }
    Offset += 2;
  }
  if (Depth != 0) {
    return FALSE;  // a '(' never closed
  }
  const UINTN Count = (Offset - Start) / 2;
  // In a path an empty segment is skipped; alone, "," is the end-of-instance
  // node.
  if (Count == 0) {
    return !InPath;
  }
  return Count != 1 || ReadU16(Node, Start) != u',';
}
