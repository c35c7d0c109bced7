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

// TRUE when one of the four CHAR16 units in Word (little-endian, first unit
// lowest) is zero or lies in '(' to '/': when none does, the four need no
// look of their own. Each half of the test is the usual "a lane is zero"
// word test, which never misses a zero lane.
inline BOOLEAN AnyZeroOrSyntax(UINT64 Word) {
  constexpr UINT64 Ones = 0x0001000100010001ull;
  constexpr UINT64 Highs = 0x8000800080008000ull;
  const UINT64 Syntax = (Word & 0xFFF8FFF8FFF8FFF8ull) ^ (SyntaxLow * Ones);
  return ((((Word - Ones) & ~Word) | ((Syntax - Ones) & ~Syntax)) & Highs) != 0;
}

static_assert((SyntaxLow & 7) == 0 && SyntaxSpan == 7,
              "'(' to '/' is one aligned run of eight units, the run AnyZeroOrSyntax masks for");

// The four CHAR16 units at Node[Offset, Offset + 8), read as one word. The
// host and the image are both little-endian x86-64, so each unit is one
// 16-bit lane of the word at its own value.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "LoadUnits reads units as little-endian lanes");
inline UINT64 LoadUnits(const VOID *Node, UINTN Offset) {
  UINT64 Word;
  __builtin_memcpy(&Word, static_cast<const UINT8 *>(Node) + Offset, sizeof(Word));
  return Word;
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
  BOOLEAN Ended = FALSE;
  while (!Ended && Offset + 1 < Length) {
    // Runs of four ordinary characters (most of a path) are passed over whole;
    // the four units that stopped the run are then looked at one by one.
    while (Offset + 8 <= Length && !AnyZeroOrSyntax(LoadUnits(Node, Offset))) {
      Offset += 8;
    }
    const UINTN Stop = Length - Offset > 8 ? Offset + 8 : Length;
    for (; Offset + 1 < Stop; Offset += 2) {
      const UINT16 Ch = ReadU16(Node, Offset);
      if (!MaybeSyntax(Ch)) {
        if (Ch == 0) {
          Ended = TRUE;
          break;
        }
        continue;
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
    }
  }
  if (!Ended || Depth != 0) {
    return FALSE;  // no terminator, or a '(' never closed
  }
  const UINTN Count = (Offset - Start) / 2;
  // In a path an empty segment is skipped; alone, "," is the end-of-instance
  // node.
  if (Count == 0) {
    return !InPath;
  }
  return Count != 1 || ReadU16(Node, Start) != u',';
}
