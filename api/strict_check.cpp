// The strict reading of device path texts: the text is cut into nodes as the
// from-text walker cuts it, each node's parameters are cut as the parsers cut
// them (NextParam), and each is judged against its keyword's row in
// KeywordSchemas. The first parameter or node that the lenient reading would
// turn into zeros, truncate or drop is refused.
//
// Rules that are not a single parameter's:
// - Omitted parameters are never refused: a parameter that is empty, with
//   every later one of the keyword's parameters empty too, takes the parser's
//   default. An empty parameter before a given one is refused only for kinds
//   whose field it would leave zero (strict_schema.h).
// - A non-empty parameter beyond the keyword's own is refused; empty ones are
//   harmless and accepted. A trailing comma adds no parameter.
// - A node text that is not Keyword(...) becomes a file path node. It is
//   accepted when it contains '\' or '.', or when it follows a media node or
//   another file path in the same instance (HD(...)/EFI), and refused
//   otherwise, and always when it is exactly a keyword (PciRoot without its
//   parameter list).
#include "api/strict_check.h"

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "api/strict_param.h"
#include "api/strict_schema.h"
#include "devpath/from_text/parsers.h"
#include "text/scan.h"

namespace devpath_api {

namespace {

constexpr std::size_t MaxTextLength = 1000000;

struct Param {
  std::u16string Text;
  std::size_t Offset;  // of its first character in the caller's text
};

// The parameters as NextParam hands them to the parser, counted as the "Dns"
// parser counts them: the empty text has none, and a trailing comma adds none.
std::vector<Param> SplitParams(const char16_t *Text, std::size_t Start, std::size_t End) {
  std::u16string Scratch(Text + Start, End - Start);
  std::vector<Param> Params;
  CHAR16 *Base = Scratch.data();
  CHAR16 *Cursor = Base;
  while (*Cursor != u'\0') {
    CHAR16 *Piece = NextParam(&Cursor);
    Params.push_back({std::u16string(Piece), Start + static_cast<std::size_t>(Piece - Base)});
  }
  return Params;
}

bool IsKeywordCharacter(char16_t Ch) {
  return (Ch >= u'A' && Ch <= u'Z') || (Ch >= u'a' && Ch <= u'z') || (Ch >= u'0' && Ch <= u'9') ||
         Ch == u'-' || Ch == u'_';
}

std::string Narrow(const char16_t *Text) {
  std::string Out;
  for (; *Text != u'\0'; Text++) {
    Out += static_cast<char>(*Text);
  }
  return Out;
}

bool Given(const std::vector<Param> &Params, std::size_t Index) {
  return Index < Params.size() && !Params[Index].Text.empty();
}

const std::u16string &TextOf(const std::vector<Param> &Params, std::size_t Index) {
  static const std::u16string Empty;
  return Index < Params.size() ? Params[Index].Text : Empty;
}

struct Checker {
  const char16_t *Text;
  StrictFinding Finding;

  bool Refuse(std::size_t NodeIndex, std::size_t Offset, std::string Message) {
    Finding.Refused = true;
    Finding.NodeIndex = NodeIndex;
    Finding.TextOffset = Offset;
    Finding.Message = std::move(Message);
    return false;
  }

  bool RefuseParam(std::size_t NodeIndex, const std::string &Keyword, const Param &At,
                   const std::string &Problem) {
    return Refuse(NodeIndex, At.Offset, Keyword + ": " + ShownText(At.Text) + " " + Problem);
  }

  bool CheckAddressList(std::size_t NodeIndex, const std::string &Keyword, const KeywordSchema &Row,
                        const std::vector<Param> &Params) {
    bool Ended = false;
    for (const Param &Item : Params) {
      if (Item.Text.empty()) {
        Ended = true;
      } else if (Ended) {
        return RefuseParam(NodeIndex, Keyword, Item,
                           "would be ignored: the list ends at the first empty parameter");
      } else if (auto Problem = CheckParam(Row.Params[0], Item.Text)) {
        return RefuseParam(NodeIndex, Keyword, Item, *Problem);
      }
    }
    return true;
  }

  // Every slot counts, an empty one included; the family of all of them is
  // decided by the first '.' or ':' of the whole parameter text.
  bool CheckDnsList(std::size_t NodeIndex, const std::string &Keyword, std::size_t NodeOffset,
                    std::size_t ParamStart, std::size_t ParamEnd, const std::vector<Param> &Params) {
    if (Params.empty()) {
      return Refuse(NodeIndex, NodeOffset, Keyword + ": the node needs at least one address");
    }
    bool Ipv6 = false;
    for (std::size_t Index = ParamStart; Index < ParamEnd && Text[Index] != u'\0'; Index++) {
      if (Text[Index] == u'.') {
        break;
      }
      if (Text[Index] == u':') {
        Ipv6 = true;
        break;
      }
    }
    for (const Param &Item : Params) {
      bool WellFormed = Ipv6 ? IsIpv6Address(Item.Text) : IsIpv4Address(Item.Text);
      if (WellFormed) {
        continue;
      }
      std::string Problem = Ipv6 ? "is not an IPv6 address for Address"
                                 : "is not an IPv4 address for Address";
      if (Ipv6 ? IsIpv4Address(Item.Text) : IsIpv6Address(Item.Text)) {
        Problem += Ipv6 ? " (the first address makes every address IPv6)"
                        : " (the first address makes every address IPv4)";
      }
      return RefuseParam(NodeIndex, Keyword, Item, Problem);
    }
    return true;
  }

  bool CheckKeywordNode(std::size_t NodeIndex, std::size_t NodeOffset, const KeywordSchema &Row,
                        std::size_t ParamStart, std::size_t ParamEnd) {
    const std::string Keyword = Narrow(Row.Keyword);
    std::vector<Param> Params = SplitParams(Text, ParamStart, ParamEnd);
    if (Row.Rule == RowRule::AddressList) {
      return CheckAddressList(NodeIndex, Keyword, Row, Params);
    }
    if (Row.Rule == RowRule::DnsList) {
      return CheckDnsList(NodeIndex, Keyword, NodeOffset, ParamStart, ParamEnd, Params);
    }

    ParamShape Shapes[MaxSchemaParams];
    const char *UnreadReason[MaxSchemaParams] = {};
    for (std::size_t Index = 0; Index < Row.ParamCount; Index++) {
      Shapes[Index] = Row.Params[Index];
    }
    std::size_t SkipFrom = Row.ParamCount;  // parameters already judged by a rule
    std::size_t SkipTo = Row.ParamCount;
    switch (Row.Rule) {
      case RowRule::HdSignature: {
        const std::u16string &Format = TextOf(Params, 1);
        if (Format == u"MBR") {
          Shapes[2] = {"Signature", ParamKind::Number, 0xFFFFFFFF, nullptr, false};
        } else if (Format == u"GPT") {
          Shapes[2] = {"Signature", ParamKind::Guid, 0, nullptr, false};
        } else {
          UnreadReason[2] = "a signature is read only for MBR and GPT";
        }
        break;
      }
      case RowRule::SasTopology: {
        const std::u16string &Type = TextOf(Params, 3);
        if (Type != u"SAS" && Type != u"SATA") {
          for (std::size_t Index = 4; Index <= 6; Index++) {
            Shapes[Index].Kind = ParamKind::Unread;
            UnreadReason[Index] = "location, connect and drive bay are read only for SAS and SATA";
          }
        }
        break;
      }
      case RowRule::MacLength: {
        UINT8 IfType = static_cast<UINT8>(ParseNumber(TextOf(Params, 1).c_str()));
        Shapes[0].Max = (IfType == 0 || IfType == 1) ? 6 : 32;
        break;
      }
      case RowRule::Ipv4GatewayMask:
      case RowRule::Ipv6GatewayPrefix: {
        const bool V4 = Row.Rule == RowRule::Ipv4GatewayMask;
        const char *Reason = V4 ? "the gateway and the subnet mask are stored only together"
                                : "the gateway and the prefix length are stored only together";
        if (Given(Params, 4) != Given(Params, 5)) {
          std::size_t Dropped = Given(Params, 4) ? 4 : 5;
          // Judge the parameters before it first, so the first fault is reported.
          for (std::size_t Index = 0; Index < 4; Index++) {
            if (auto Problem = CheckParam(Shapes[Index], Params[Index].Text)) {
              return RefuseParam(NodeIndex, Keyword, Params[Index], *Problem);
            }
          }
          return RefuseParam(NodeIndex, Keyword, Params[Dropped], std::string("would be ignored: ") + Reason);
        }
        if (!V4 && Given(Params, 4)) {
          // The to-text side writes the prefix length before the gateway. In
          // that order a zero prefix and an all-zero gateway still read back
          // as what they say; anything else is judged in the parser's order.
          NumberValue Prefix = ReadNumber(Params[4].Text);
          bool ZeroPrefix = Prefix.WellFormed && !Prefix.Overflow && Prefix.Value == 0;
          EFI_IPv6_ADDRESS Gateway = {};
          bool ZeroGateway = IsIpv6Address(Params[5].Text) &&
                             ParseIpv6Text(Params[5].Text.c_str(), &Gateway) == EFI_SUCCESS;
          for (UINT8 Byte : Gateway.Addr) {
            ZeroGateway = ZeroGateway && Byte == 0;
          }
          if (ZeroPrefix && ZeroGateway) {
            SkipFrom = 4;
            SkipTo = 6;
          } else if (Prefix.WellFormed && !IsIpv6Address(Params[4].Text)) {
            Shapes[4].Name = "Gateway (the gateway comes before the prefix length)";
          }
        }
        break;
      }
      default:
        break;
    }

    // The last of the keyword's own parameters that the text gives.
    std::size_t Own = Params.size() < Row.ParamCount ? Params.size() : Row.ParamCount;
    std::size_t Judged = 0;
    for (std::size_t Index = 0; Index < Own; Index++) {
      if (!Params[Index].Text.empty()) {
        Judged = Index + 1;
      }
    }
    for (std::size_t Index = 0; Index < Judged; Index++) {
      if (Index >= SkipFrom && Index < SkipTo) {
        continue;
      }
      if (auto Problem = CheckParam(Shapes[Index], Params[Index].Text, UnreadReason[Index])) {
        return RefuseParam(NodeIndex, Keyword, Params[Index], *Problem);
      }
    }
    for (std::size_t Index = Row.ParamCount; Index < Params.size(); Index++) {
      if (!Params[Index].Text.empty()) {
        std::string Takes = Row.ParamCount == 0
                                ? Keyword + " takes no parameters"
                                : Keyword + " takes " + std::to_string(Row.ParamCount) +
                                      (Row.ParamCount == 1 ? " parameter" : " parameters");
        return RefuseParam(NodeIndex, Keyword, Params[Index], "would be ignored: " + Takes);
      }
    }
    return true;
  }

  // One node text, Text[Start, Start + Length), as the walker's ParseSegment
  // reads it. *Media says whether the node before it in this instance is a
  // media node or a file path, and is updated for the next node.
  bool CheckSegment(std::size_t NodeIndex, std::size_t Start, std::size_t Length, bool *Media) {
    const char16_t *Segment = Text + Start;
    std::size_t KeywordLength = 0;
    while (KeywordLength < Length && IsKeywordCharacter(Segment[KeywordLength])) {
      KeywordLength++;
    }
    if (KeywordLength > 0 && KeywordLength < Length && Segment[KeywordLength] == u'(') {
      std::size_t Depth = 0;
      std::size_t Close = KeywordLength;
      for (; Close < Length; Close++) {
        if (Segment[Close] == u'(') {
          Depth++;
        } else if (Segment[Close] == u')' && --Depth == 0) {
          break;
        }
      }
      if (Close + 1 != Length) {
        return Refuse(NodeIndex, Start, ShownText(Segment, Length) +
                                            " has text after the node's closing parenthesis");
      }
      const KeywordSchema *Row = FindKeywordSchema(Segment, KeywordLength);
      if (Row == nullptr) {
        return Refuse(NodeIndex, Start, ShownText(Segment, KeywordLength) + " is not a node keyword");
      }
      *Media = Row->Media;
      return CheckKeywordNode(NodeIndex, Start, *Row, Start + KeywordLength + 1, Start + Close);
    }
    if (Length == 0) {
      return Refuse(NodeIndex, Start, "an empty node text would be read as an empty file path");
    }
    if (FindKeywordSchema(Segment, Length) != nullptr) {
      return Refuse(NodeIndex, Start, ShownText(Segment, Length) +
                                          " is a node keyword without its parameters in parentheses");
    }
    bool LooksLikeFile = false;
    for (std::size_t Index = 0; Index < Length; Index++) {
      LooksLikeFile = LooksLikeFile || Segment[Index] == u'\\' || Segment[Index] == u'.';
    }
    if (!LooksLikeFile && !*Media) {
      return Refuse(NodeIndex, Start,
                    ShownText(Segment, Length) +
                        " is not a node and would be read as a file path (a file path contains"
                        " '\\' or '.', or follows a media node)");
    }
    *Media = true;
    return true;
  }

  bool CheckBalanced(std::size_t Length) {
    std::size_t Depth = 0;
    for (std::size_t Position = 0; Position < Length; Position++) {
      if (Text[Position] == u'(') {
        Depth++;
      } else if (Text[Position] == u')') {
        if (Depth == 0) {
          return Refuse(0, Position, "unbalanced parentheses");
        }
        Depth--;
      }
    }
    return Depth == 0 || Refuse(0, 0, "unbalanced parentheses");
  }

  // Cuts as DevicePathFromText does: top-level '/' and ',', empty nodes
  // skipped, and each ',' an end-of-instance node of its own index.
  void CheckPath(std::size_t Length) {
    std::size_t Index = 0;
    std::size_t Position = 0;
    bool Media = false;
    for (;;) {
      std::size_t Start = Position;
      std::size_t Depth = 0;
      for (; Position < Length; Position++) {
        char16_t Ch = Text[Position];
        if (Ch == u'(') {
          Depth++;
        } else if (Ch == u')') {
          if (Depth == 0) {
            Refuse(Index, Start, "unbalanced parentheses");
            return;
          }
          Depth--;
        } else if (Depth == 0 && (Ch == u'/' || Ch == u',')) {
          break;
        }
      }
      if (Depth != 0) {
        Refuse(Index, Start, "unbalanced parentheses");
        return;
      }
      if (Position > Start) {
        if (!CheckSegment(Index, Start, Position - Start, &Media)) {
          return;
        }
        Index++;
      }
      if (Position == Length) {
        return;
      }
      if (Text[Position] == u',') {
        Index++;
        Media = false;
      }
      Position++;
    }
  }

  void CheckNode(std::size_t Length) {
    if (Length == 1 && Text[0] == u',') {
      return;
    }
    if (!CheckBalanced(Length)) {
      return;
    }
    bool Media = false;
    CheckSegment(0, 0, Length, &Media);
  }
};

}  // namespace

StrictFinding CheckStrict(const char16_t *Text, std::size_t Length, bool WholePath) {
  try {
    if (Text == nullptr) {
      return StrictFinding{};
    }
    // The walkers read up to the first NUL.
    std::size_t Visible = 0;
    while (Visible < Length && Text[Visible] != u'\0') {
      Visible++;
    }
    Checker Check{Text, {}};
    if (Visible > MaxTextLength) {
      Check.Refuse(0, 0, "the text is longer than 1,000,000 characters");
    } else if (WholePath) {
      Check.CheckPath(Visible);
    } else {
      Check.CheckNode(Visible);
    }
    return Check.Finding;
  } catch (...) {
    StrictFinding Finding;
    Finding.Refused = true;
    Finding.Message = "out of memory while checking the text";
    return Finding;
  }
}

}  // namespace devpath_api
