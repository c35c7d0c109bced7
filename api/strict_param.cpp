// One parameter against its kind: the form the parser reads in full, and the
// range of the field it keeps.
#include "api/strict_param.h"

#include <cstdio>
#include <vector>

#include "text/scan.h"

namespace devpath_api {

namespace {

// Judges the text of one parameter and gives back either nothing or the rest of a sentence that
// says why it is refused. CheckParam picks the check by the kind in the ParamShape. Several checks
// test the form of the text here before they run the parser's own scanner on it. Numbers pass
// through ReadNumber or ReadHexNumber into a NumberValue, which CheckNumber then holds against the
// shape's limit. No state is kept between calls. ShownText stands apart from the checks and turns
// an offending text into UTF-8 for a message.
bool IsBlank(char16_t Ch) { return Ch == u' ' || Ch == u'\t'; }
bool IsDigit(char16_t Ch) { return Ch >= u'0' && Ch <= u'9'; }
bool IsHexDigit(char16_t Ch) {
  return IsDigit(Ch) || (Ch >= u'A' && Ch <= u'F') || (Ch >= u'a' && Ch <= u'f');
}

std::string HexValue(std::uint64_t Value) {
  // The largest 64-bit value needs "0x", sixteen digits and the closing NUL, 19 characters in all,
  // so 24 hold any Value.
  char Buffer[24];
  std::snprintf(Buffer, sizeof(Buffer), "0x%llX", static_cast<unsigned long long>(Value));
  return Buffer;
}

// Text without the blanks at its end, which the number, GUID and address
// scanners stop at and the parsers never look past.
std::u16string WithoutTrailingBlanks(const std::u16string &Text) {
  std::size_t Length = Text.size();
  while (Length > 0 && IsBlank(Text[Length - 1])) {
    Length--;
  }
  return Text.substr(0, Length);
}

// After a successful scan that stopped at End: only blanks may follow.
bool OnlyBlanksFrom(const char16_t *End) {
  // End must point into a NUL-terminated text, since the loop has no other bound. The callers pass
  // the place where the scanner stopped in their own c_str().
  while (IsBlank(*End)) {
    End++;
  }
  return *End == u'\0';
}

// As ParseHexValue reads it: blanks, optionally '0'+ and 'x', hex digits.
NumberValue ReadHexNumber(const std::u16string &Text) {
  const char16_t *Chars = Text.c_str();
  std::size_t Position = 0;
  while (IsBlank(Chars[Position])) {
    Position++;
  }
  std::size_t Zeros = 0;
  while (Chars[Position + Zeros] == u'0') {
    Zeros++;
  }
  // Moving past the prefix only serves the digit test below. "0x" alone leaves Position on the
  // closing NUL and is refused, while "00" has no 'x' and counts as two digits.
  if (Zeros > 0 && (Chars[Position + Zeros] == u'x' || Chars[Position + Zeros] == u'X')) {
    Position += Zeros + 1;
  }
  if (!IsHexDigit(Chars[Position])) {
    return {};
  }
  const CHAR16 *End = nullptr;
  UINT64 Value = 0;
  // The scanner gets the text from its start, prefix included, because Position was moved only for
  // the test above.
  EFI_STATUS Status = ParseHexChecked(Chars, &End, &Value);
  // This status is taken as too many digits for 64 bits. The text still counts as well formed, so
  // that the refusal speaks of the range and not of the form.
  if (Status == EFI_UNSUPPORTED) {
    return {true, true, Value};
  }
  if (Status != EFI_SUCCESS || !OnlyBlanksFrom(End)) {
    return {};
  }
  return {true, false, Value};
}

std::optional<std::string> CheckNumber(const ParamShape &Shape, const NumberValue &Number,
                                       const char *NotANumber) {
  if (!Number.WellFormed) {
    return std::string(NotANumber) + " for " + Shape.Name;
  }
  // Overflow is tested first, so the Value left by a scan that ran over is never compared. With
  // Max 0xFF, 0x1FF gives 511 and is refused, while 255 passes.
  if (Number.Overflow || Number.Value > Shape.Max) {
    return std::string("is out of range for ") + Shape.Name + " (at most " + HexValue(Shape.Max) + ")";
  }
  return std::nullopt;
}

// Compares the whole text and its case, so "tcp" does not match "TCP". Words must end with a null
// pointer, which is what stops the loop.
bool IsWord(const std::u16string &Text, const char16_t *const *Words) {
  for (; *Words != nullptr; Words++) {
    if (Text == *Words) {
      return true;
    }
  }
  return false;
}

std::string WordList(const char16_t *const *Words) {
  std::string List;
  for (const char16_t *const *Word = Words; *Word != nullptr; Word++) {
    if (!List.empty()) {
      List += ", ";
    }
    for (const char16_t *Ch = *Word; *Ch != u'\0'; Ch++) {
      // The narrowing keeps a word intact only while the lists hold plain ASCII, as those in
      // api/strict_schema.cpp do.
      List += static_cast<char>(*Ch);
    }
  }
  return List;
}

std::optional<std::string> CheckWord(const ParamShape &Shape, const std::u16string &Text) {
  // Words are tried before numbers because some are no number to ReadNumber: "1.5" is a listed
  // word for StopBits but would fail below at the '.'.
  if (Text.empty() || IsWord(Text, Shape.Words)) {
    return std::nullopt;
  }
  if (!Shape.NumberFallback) {
    return "is not one of " + WordList(Shape.Words) + " for " + Shape.Name;
  }
  NumberValue Number = ReadNumber(Text);
  if (!Number.WellFormed) {
    return "is not one of " + WordList(Shape.Words) + " or a number for " + Shape.Name;
  }
  // The form was tested just above, so CheckNumber never uses its message argument and it can stay
  // empty.
  return CheckNumber(Shape, Number, "");
}

// The parser goes by the first character alone; any other text is a number.
std::optional<std::string> CheckParity(const ParamShape &Shape, const std::u16string &Text) {
  if (Text.empty()) {
    return std::nullopt;
  }
  for (char16_t Letter : std::u16string_view(u"DNEOMS")) {
    // "Even" passes on its E and so does "Extra". Case counts: "even" goes on to the number test
    // and is refused there.
    if (Text[0] == Letter) {
      return std::nullopt;
    }
  }
  NumberValue Number = ReadNumber(Text);
  if (!Number.WellFormed) {
    return std::string("does not begin with one of D, N, E, O, M, S and is not a number for ") +
           Shape.Name;
  }
  return CheckNumber(Shape, Number, "");
}

std::optional<std::string> CheckGuid(const ParamShape &Shape, const std::u16string &Text) {
  std::u16string Trimmed = WithoutTrailingBlanks(Text);
  EFI_GUID Guid;
  // 36 is 32 hex digits and four dashes. ParseGuidText is given no end pointer, so the length test
  // is what refuses further text after the GUID. It also refuses an empty text and one with a
  // blank in front, which is 37 long.
  if (Trimmed.size() != 36 || ParseGuidText(Trimmed.c_str(), &Guid) != EFI_SUCCESS) {
    return std::string("is not a GUID for ") + Shape.Name;
  }
  return std::nullopt;
}

std::optional<std::string> CheckHexBytes(const ParamShape &Shape, const std::u16string &Text,
                                         bool Exact) {
  for (char16_t Ch : Text) {
    if (!IsHexDigit(Ch)) {
      return std::string("is not hex digits for ") + Shape.Name;
    }
  }
  if (Exact) {
    // Max counts bytes, two digits each: a Max of 6 asks for exactly 12 digits, and 0 lets only an
    // empty text through.
    if (Text.size() != 2 * Shape.Max) {
      return "is not " + std::to_string(2 * Shape.Max) + " hex digits for " + Shape.Name;
    }
    return std::nullopt;
  }
  if (Text.size() % 2 != 0) {
    return std::string("has an odd number of hex digits for ") + Shape.Name;
  }
  if (Text.size() / 2 > Shape.Max) {
    return "is longer than the " + std::to_string(Shape.Max) + " bytes " + Shape.Name + " can hold";
  }
  // The extra byte keeps the vector from being empty when Text is, so data() still points to real
  // storage.
  std::vector<UINT8> Bytes(Text.size() / 2 + 1);
  if (ParseHexBytes(Text.c_str(), Text.size(), Bytes.data(), Bytes.size()) != EFI_SUCCESS) {
    return std::string("is not hex digits for ") + Shape.Name;
  }
  return std::nullopt;
}

// Eight pieces between '-', each a hex byte as ParseHexChecked reads it.
std::optional<std::string> CheckEui64(const ParamShape &Shape, const std::u16string &Text) {
  std::string Problem = std::string("is not eight '-'-separated hex bytes for ") + Shape.Name;
  std::size_t Start = 0;
  for (int Piece = 0; Piece < 8; Piece++) {
    std::size_t Dash = Text.find(u'-', Start);
    bool Last = Piece == 7;
    // The last piece must have no dash after it and the seven before it must have one. With seven
    // pieces the search fails at Piece 6, with nine it still finds a dash at Piece 7, and both are
    // refused.
    if (Last != (Dash == std::u16string::npos)) {
      return Problem;
    }
    std::u16string PieceText = Text.substr(Start, Last ? std::u16string::npos : Dash - Start);
    NumberValue Value = ReadHexNumber(PieceText);
    if (!Value.WellFormed) {
      return Problem;
    }
    if (Value.Overflow || Value.Value > 0xFF) {
      return "has a piece out of range for " + std::string(Shape.Name) + " (at most 0xFF)";
    }
    // After the last piece Dash is npos and this sum wraps to 0, which does no harm because the
    // loop ends there.
    Start = Dash + 1;
  }
  return std::nullopt;
}

// The vendor letters pack their low five bits: A-Z, a-z and @ [ \ ] ^ _ keep
// their meaning, any other character packs into another letter.
bool IsEisaLetter(char16_t Ch) { return (Ch >= 0x40 && Ch <= 0x5F) || (Ch >= u'a' && Ch <= u'z'); }

std::optional<std::string> CheckEisaId(const ParamShape &Shape, const std::u16string &Text) {
  std::u16string Trimmed = WithoutTrailingBlanks(Text);
  if (Trimmed.empty()) {
    return std::nullopt;
  }
  // Four characters are the least that give three letters and one product digit. The size test
  // comes first and guards the three index reads after it.
  bool WellFormed = Trimmed.size() >= 4 && IsEisaLetter(Trimmed[0]) && IsEisaLetter(Trimmed[1]) &&
                    IsEisaLetter(Trimmed[2]);
  for (std::size_t Index = 3; WellFormed && Index < Trimmed.size(); Index++) {
    WellFormed = IsHexDigit(Trimmed[Index]);
  }
  if (!WellFormed) {
    return std::string("is not three letters and a hex product number for ") + Shape.Name;
  }
  UINT64 Product = 0;
  // The value is limited, not the number of digits: "PNP00A03" gives 0xA03 and passes, "PNP10000"
  // gives 0x10000 and is refused.
  if (ParseHexChecked(Trimmed.c_str() + 3, nullptr, &Product) != EFI_SUCCESS || Product > 0xFFFF) {
    return std::string("has a product number out of range for ") + Shape.Name + " (at most 0xFFFF)";
  }
  return std::nullopt;
}

// Empty, or beginning with '0', means "none" to the parser.
std::optional<std::string> CheckOptionalEisaId(const ParamShape &Shape, const std::u16string &Text) {
  if (Text.empty()) {
    return std::nullopt;
  }
  if (Text[0] == u'0') {
    NumberValue Number = ReadNumber(Text);
    // "0" and "0x0" really do mean none and pass. "0x41D0" has a value that would be lost, so it
    // is refused.
    if (Number.WellFormed && !Number.Overflow && Number.Value == 0) {
      return std::nullopt;
    }
    return std::string("would be read as no ") + Shape.Name + " (it begins with 0)";
  }
  return CheckEisaId(Shape, Text);
}

std::optional<std::string> CheckAscii(const ParamShape &Shape, const std::u16string &Text) {
  for (char16_t Ch : Text) {
    if (Ch > 0xFF) {
      return std::string("has a character that does not fit in a byte for ") + Shape.Name;
    }
  }
  // Max 0 means no limit at this point. Characters and bytes are the same count here, since the
  // loop above has refused what needs more than one byte.
  if (Shape.Max != 0 && Text.size() > Shape.Max) {
    return "is longer than the " + std::to_string(Shape.Max) + " characters " + Shape.Name +
           " can hold";
  }
  return std::nullopt;
}

void AppendUtf8(std::string &Out, std::uint32_t Code) {
  if (Code < 0x80) {
    // Control characters become '?' so that a message stays on one line and printable.
    Out += Code < 0x20 || Code == 0x7F ? '?' : static_cast<char>(Code);
  } else if (Code < 0x800) {
    Out += static_cast<char>(0xC0 | (Code >> 6));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Out += static_cast<char>(0xE0 | (Code >> 12));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Code >> 18));
    Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

}  // namespace

NumberValue ReadNumber(const std::u16string &Text) {
  const char16_t *Chars = Text.c_str();
  // ParseNumber looks past spaces (not tabs) and zeros for an 'x' to choose hex.
  std::size_t Spaces = 0;
  // Only spaces are skipped here, so a tab before "0x10" leads to the decimal branch. The scan
  // there ends at the 'x', and OnlyBlanksFrom refuses the text.
  while (Chars[Spaces] == u' ') {
    Spaces++;
  }
  std::size_t Zeros = 0;
  while (Chars[Spaces + Zeros] == u'0') {
    Zeros++;
  }
  const CHAR16 *End = nullptr;
  UINT64 Value = 0;
  EFI_STATUS Status;
  char16_t AfterZeros = Chars[Spaces + Zeros];
  // Zeros without an 'x' choose decimal, so "010" is ten and not eight.
  if (Zeros > 0 && (AfterZeros == u'x' || AfterZeros == u'X')) {
    if (!IsHexDigit(Chars[Spaces + Zeros + 1])) {
      return {};
    }
    Status = ParseHexChecked(Chars, &End, &Value);
  } else {
    std::size_t Blanks = 0;
    while (IsBlank(Chars[Blanks])) {
      Blanks++;
    }
    if (!IsDigit(Chars[Blanks])) {
      return {};
    }
    Status = ParseDecimalChecked(Chars, &End, &Value);
  }
  if (Status == EFI_UNSUPPORTED) {
    return {true, true, Value};
  }
  if (Status != EFI_SUCCESS || !OnlyBlanksFrom(End)) {
    return {};
  }
  return {true, false, Value};
}

bool IsIpv4Address(const std::u16string &Text) {
  std::u16string Trimmed = WithoutTrailingBlanks(Text);
  std::size_t Position = 0;
  for (int Octet = 0; Octet < 4; Octet++) {
    if (Octet > 0) {
      if (Position >= Trimmed.size() || Trimmed[Position] != u'.') {
        return false;
      }
      Position++;
    }
    std::size_t Digits = 0;
    while (Position < Trimmed.size() && IsDigit(Trimmed[Position])) {
      Position++;
      Digits++;
    }
    if (Digits == 0) {
      return false;
    }
  }
  EFI_IPv4_ADDRESS Address;
  // Reaching the end of Trimmed proves that nothing follows the fourth octet: "1.2.3.4.5" stops at
  // 7 of 9 characters. The loop puts no limit on an octet's digits and leaves that to
  // ParseIpv4Text.
  return Position == Trimmed.size() && ParseIpv4Text(Trimmed.c_str(), &Address) == EFI_SUCCESS;
}

bool IsIpv6Address(const std::u16string &Text) {
  std::u16string Trimmed = WithoutTrailingBlanks(Text);
  const std::size_t Size = Trimmed.size();
  std::size_t Position = 0;
  std::size_t Groups = 0;
  bool Compressed = false;
  if (Size >= 2 && Trimmed[0] == u':' && Trimmed[1] == u':') {
    Compressed = true;
    Position = 2;
  }
  while (Position < Size) {
    std::size_t Digits = 0;
    // Up to five digits are taken, one more than a group may have, so that a group that is too
    // long is seen as such below.
    while (Position < Size && IsHexDigit(Trimmed[Position]) && Digits < 5) {
      Position++;
      Digits++;
    }
    if (Digits == 0 || Digits > 4) {
      return false;
    }
    Groups++;
    if (Position == Size) {
      break;
    }
    if (Trimmed[Position] != u':') {
      return false;
    }
    Position++;
    // In "fe80::1" the second ':' is consumed here, so the loop goes on at the 1 and ends with two
    // groups. A second "::" is refused.
    if (Position < Size && Trimmed[Position] == u':') {
      if (Compressed) {
        return false;
      }
      Compressed = true;
      Position++;
    } else if (Position == Size) {
      return false;  // a single ':' at the end
    }
  }
  // "::" has to stand for at least one group, so no more than seven may be written beside it. "::"
  // alone gives zero groups and passes this test.
  if (Compressed ? Groups > 7 : Groups != 8) {
    return false;
  }
  EFI_IPv6_ADDRESS Address;
  return ParseIpv6Text(Trimmed.c_str(), &Address) == EFI_SUCCESS;
}

std::optional<std::string> CheckParam(const ParamShape &Shape, const std::u16string &Text,
                                      const char *UnreadReason) {
  switch (Shape.Kind) {
    case ParamKind::Number:
      // An empty number takes the parser's default and passes. GUIDs, addresses and EUI-64 have no
      // such way out, and an empty text fails their checks.
      if (Text.empty()) {
        return std::nullopt;
      }
      return CheckNumber(Shape, ReadNumber(Text), "is not a number");
    case ParamKind::HexNumber:
      if (Text.empty()) {
        return std::nullopt;
      }
      return CheckNumber(Shape, ReadHexNumber(Text), "is not a hex number");
    case ParamKind::Word:
      return CheckWord(Shape, Text);
    case ParamKind::Parity:
      return CheckParity(Shape, Text);
    case ParamKind::Guid:
      return CheckGuid(Shape, Text);
    case ParamKind::Ipv4:
      if (!IsIpv4Address(Text)) {
        return std::string("is not an IPv4 address for ") + Shape.Name;
      }
      return std::nullopt;
    case ParamKind::Ipv6:
      if (!IsIpv6Address(Text)) {
        return std::string("is not an IPv6 address for ") + Shape.Name;
      }
      return std::nullopt;
    case ParamKind::HexBytes:
      return CheckHexBytes(Shape, Text, false);
    case ParamKind::FixedHexBytes:
    case ParamKind::MacAddress:
      return CheckHexBytes(Shape, Text, true);
    case ParamKind::Eui64:
      return CheckEui64(Shape, Text);
    case ParamKind::EisaId:
      return CheckEisaId(Shape, Text);
    case ParamKind::OptionalEisaId:
      return CheckOptionalEisaId(Shape, Text);
    case ParamKind::AsciiText:
      return CheckAscii(Shape, Text);
    case ParamKind::Text:
      return std::nullopt;
    case ParamKind::Unread: {
      NumberValue Number = ReadNumber(Text);
      // Ignoring an empty text or a zero loses nothing, so both pass. Anything else would vanish
      // without a word.
      if (Text.empty() || (Number.WellFormed && !Number.Overflow && Number.Value == 0)) {
        return std::nullopt;
      }
      return std::string("would be ignored: ") +
             (UnreadReason != nullptr ? UnreadReason : "this parameter is not read");
    }
  }
  return std::nullopt;
}

std::string ShownText(const char16_t *Text, std::size_t Length) {
  if (Length == 0) {
    return "the empty parameter";
  }
  constexpr std::size_t Shown = 40;
  std::string Out;
  std::size_t Index = 0;
  for (; Index < Length && Index < Shown; Index++) {
    std::uint32_t Code = Text[Index];
    // A surrogate pair is joined into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
    // 0x1F600. The extra step of Index keeps a pair whole even when it begins at the fortieth
    // unit.
    if (Code >= 0xD800 && Code <= 0xDBFF && Index + 1 < Length && Text[Index + 1] >= 0xDC00 &&
        Text[Index + 1] <= 0xDFFF) {
      Code = 0x10000 + ((Code - 0xD800) << 10) + (Text[Index + 1] - 0xDC00);
      Index++;
    } else if (Code >= 0xD800 && Code <= 0xDFFF) {
      Code = u'?';
    }
    AppendUtf8(Out, Code);
  }
  if (Index < Length) {
    Out += "...";
  }
  return Out;
}

}  // namespace devpath_api
