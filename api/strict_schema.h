// What each node keyword's parameters must look like for the strict reading:
// one row per keyword of NodeFromTextTable, each parameter's kind and range as
// its parser keeps it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace devpath_api {

// How the strict reading judges one parameter. Outside the list rules, every
// kind accepts the parameter when the text omits it (it and every later
// parameter are empty): the parser then stores its default. An empty
// parameter followed by a given one is accepted only where the parser gives
// the empty text a value of its own: Number, HexNumber, Word, Parity, EisaId,
// OptionalEisaId, AsciiText, Text, Unread. It is refused for Guid, Ipv4, Ipv6,
// HexBytes, FixedHexBytes, MacAddress and Eui64, whose field the parser would
// leave zero.
enum class ParamKind : std::uint8_t {
  Number,          // decimal, or hex after "0x"; at most Max. Blanks around it are read past.
  HexNumber,       // hex digits, "0x" optional; at most Max
  Word,            // one of Words exactly; else a Number (at most Max) when NumberFallback
  Parity,          // decided by its first character among D N E O M S; else a Number
  Guid,            // exactly 8-4-4-4-12 hex digits
  Ipv4,            // four decimal octets, no prefix length (the parser drops it)
  Ipv6,            // groups of hex digits with at most one "::", no prefix length
  HexBytes,        // an even count of hex digits, at most Max bytes
  FixedHexBytes,   // exactly 2 x Max hex digits (fewer leave the field zero, more are dropped)
  MacAddress,      // exactly 6 bytes for interface types 0 and 1, else 32 (row rule)
  Eui64,           // eight '-'-separated hex numbers, each at most 0xFF
  EisaId,          // three letters (A-Z, a-z, @ [ \ ] ^ _) and hex digits worth at most 0xFFFF
  OptionalEisaId,  // as EisaId, or empty or a number 0 for none
  AsciiText,       // stored as bytes: every character at most 0xFF, at most Max (0: any)
  Text,            // stored as CHAR16: nothing to check
  Unread,          // a parameter this form of the node does not read: empty, or a number 0
};

// A parameter's name as messages show it, its kind, its largest value (or
// length), and for words the accepted words (a null-terminated list).
struct ParamShape {
  const char *Name;
  ParamKind Kind;
  std::uint64_t Max;
  const char16_t *const *Words;
  bool NumberFallback;
};

// Checks a row makes on top of its parameters, each the parser's own rule.
enum class RowRule : std::uint8_t {
  None,
  HdSignature,       // the signature's kind follows the format word
  SasTopology,       // location, connect and bay are read only for SAS and SATA
  Ipv4GatewayMask,   // gateway and mask are stored only when both are given
  Ipv6GatewayPrefix, // gateway and prefix length are stored only when both are given
  MacLength,         // the address length follows the interface type
  AddressList,       // "AcpiAdr": numbers up to the first empty one
  DnsList,           // "Dns": addresses, all of the family the first '.' or ':' decides
};

constexpr std::size_t MaxSchemaParams = 8;

// One keyword. Params lists the parameters in text order; for the list rules
// (AddressList, DnsList) Params[0] describes every item and any count is taken.
// Media is true for nodes of the media type, after which a bare file path is
// plainly meant.
struct KeywordSchema {
  const char16_t *Keyword;
  std::uint8_t ParamCount;
  ParamShape Params[MaxSchemaParams];
  RowRule Rule;
  bool Media;
};

extern const KeywordSchema KeywordSchemas[];
extern const std::size_t KeywordSchemaCount;

// The row of Keyword[0, Length), matched whole and case-sensitively; null when
// there is none.
const KeywordSchema *FindKeywordSchema(const char16_t *Keyword, std::size_t Length);

}  // namespace devpath_api
