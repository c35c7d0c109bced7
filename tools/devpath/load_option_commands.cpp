// load-option and make-load-option: one EFI_LOAD_OPTION from a file, to a file.
#include <iostream>

#include "tools/devpath/commands.h"
#include "tools/devpath/entry_view.h"
#include "tools/devpath/text_codec.h"

namespace devpath_tool {
namespace {

const char LoadOptionHelp[] =
    "usage: devpath load-option [--efivarfs | --raw] [--json] FILE\n"
    "\n"
    "Decode an EFI_LOAD_OPTION: description, attributes, path text (with shortcuts)\n"
    "and optional data. The 4-byte attribute word that efivarfs puts before a\n"
    "variable's data is detected, or forced with --efivarfs (word present) or --raw\n"
    "(no word). FILE - reads standard input.\n"
    "\n"
    "  --json  print one JSON object: attributes, active, description, paths,\n"
    "          optional_data (hex), optional_data_text, error\n";

const char MakeLoadOptionHelp[] =
    "usage: devpath make-load-option --description TEXT [--attributes N]\n"
    "                                [--args TEXT | --optional-data HEX] PATHTEXT...\n"
    "\n"
    "Write an EFI_LOAD_OPTION to standard output, its FilePathList made of one\n"
    "device path for each PATHTEXT, in order.\n"
    "\n"
    "  --description TEXT   the entry's description (UTF-8)\n"
    "  --attributes N       attribute bits, decimal or 0x hex (default 1, active)\n"
    "  --args TEXT          optional data: TEXT as UCS-2 with its terminating NUL,\n"
    "                       the form a loader reads its command line in\n"
    "  --optional-data HEX  optional data: these bytes\n";

// The first reading of Data, as it stands or without an efivarfs attribute
// word, whose parts all fit; Prefix forces one of the two.
std::optional<EntryView> ViewFileOption(const ByteVector &Data, std::optional<bool> Prefix,
                                        CodecError *Error) {
  if (Prefix.has_value()) {
    // This failure belongs to no node, so only the message is set and Positioned stays false.
    if (*Prefix && Data.size() < 4) {
      Error->Message = "data is shorter than the 4-byte attribute prefix";
      return std::nullopt;
    }
    return ViewOption(*Prefix ? ByteVector(Data.begin() + 4, Data.end()) : Data, Error);
  }
  if (auto View = ViewOption(Data, Error)) {
    return View;
  }
  if (Data.size() >= 4) {
    // A separate error keeps the first reading's in *Error, which is the one reported when both
    // fail. After a successful second reading *Error still holds that first failure, so the
    // returned view tells success, not Error.
    CodecError Second;
    if (auto View = ViewOption(ByteVector(Data.begin() + 4, Data.end()), &Second)) {
      return View;
    }
  }
  return std::nullopt;
}

std::uint32_t ParseAttributes(const std::string &Text) {
  std::size_t Used = 0;
  unsigned long long Value = 0;
  try {
    // Base 0 takes the base from the text itself: 0x101 and 257 give the same bits.
    Value = std::stoull(Text, &Used, 0);
  } catch (const std::exception &) {
    Fail(ExitUsage, "bad --attributes value " + Text);
  }
  // Used short of the end means trailing characters, as in 12abc. The sign needs its own test
  // because stoull negates into the unsigned range: -18446744073709551615 would come out as 1.
  // Empty text has already thrown above, so Text[0] is a real character.
  if (Used != Text.size() || Value > 0xFFFFFFFFULL || Text[0] == '-') {
    Fail(ExitUsage, "bad --attributes value " + Text);
  }
  return static_cast<std::uint32_t>(Value);
}

}  // namespace

// Gives the bytes that go after the path list. --args with an empty text still yields the two
// bytes of its NUL, while giving neither option yields no bytes at all. Both dereferences rely on
// Fail not returning.
ByteVector OptionalDataArgument(const Arguments &Parsed) {
  Parsed.AtMostOne({"--args", "--optional-data"});
  std::string Why;
  if (auto Args = Parsed.Value("--args")) {
    auto Data = Ucs2WithNul(*Args, &Why);
    if (!Data) Fail(ExitUsage, "--args " + Why);
    return *Data;
  }
  if (auto Hex = Parsed.Value("--optional-data")) {
    auto Data = ParseHex(*Hex, &Why);
    if (!Data) Fail(ExitUsage, "bad --optional-data: " + Why);
    return *Data;
  }
  return {};
}

// The conversion is only a test and its result is dropped; the description goes on as UTF-8, the
// form OptionRecord holds. An empty text passes.
std::string DescriptionArgument(const std::string &Text) {
  if (!Utf16FromUtf8(Text)) {
    Fail(ExitUsage, "--description is not valid UTF-8");
  }
  return Text;
}

int LoadOptionCommand(const Words &Args) {
  Arguments Parsed(Args, {{"--efivarfs", false}, {"--raw", false}, {"--json", false}});
  if (Parsed.Has("--help")) {
    std::cout << LoadOptionHelp;
    return 0;
  }
  Parsed.AtMostOne({"--efivarfs", "--raw"});
  if (Parsed.Operands().size() != 1) {
    Fail(ExitUsage, "one FILE operand expected");
  }
  // Three states: unset leaves the choice to ViewFileOption, true skips the first four bytes,
  // false reads from the first byte.
  std::optional<bool> Prefix;
  if (Parsed.Has("--efivarfs")) Prefix = true;
  if (Parsed.Has("--raw")) Prefix = false;
  const std::string &File = Parsed.Operands()[0];
  const ByteVector Data = ReadFileBytes(File);
  CodecError Error;
  auto View = ViewFileOption(Data, Prefix, &Error);
  // Done after the decoding so that the message can wrap its reason: with --efivarfs it becomes
  // "empty file (data is shorter than the 4-byte attribute prefix)".
  if (Data.empty()) {
    Error.Message = "empty file (" + Error.Message + ")";
  }
  if (Parsed.Has("--json")) {
    // A failed decoding still prints its object on standard output, with the error inside, and the
    // exit status tells the failure. The replace handler writes U+FFFD for invalid UTF-8, where
    // the default handler would throw.
    std::cout << EntryJson(View ? &*View : nullptr, View ? nullptr : &Error)
                     .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
              << '\n';
    return View ? 0 : ExitBadInput;
  }
  if (!View) {
    Fail(ExitBadInput, File + ": " + Error.Message);
  }
  std::cout << OptionLines(*View);
  return 0;
}

// Gathers and checks the fields first and writes last, so a bad argument leaves standard output
// empty.
int MakeLoadOptionCommand(const Words &Args) {
  Arguments Parsed(Args, {{"--description", true}, {"--attributes", true}, {"--optional-data", true},
                          {"--args", true}});
  if (Parsed.Has("--help")) {
    std::cout << MakeLoadOptionHelp;
    return 0;
  }
  OptionRecord Option;
  Option.Attributes = LoadOptionActive;
  auto Description = Parsed.Value("--description");
  if (!Description) {
    Fail(ExitUsage, "--description is required");
  }
  Option.Description = DescriptionArgument(*Description);
  if (auto Attributes = Parsed.Value("--attributes")) {
    // The value replaces the default word and is not combined with it: --attributes 8 gives 8,
    // with the active bit clear.
    Option.Attributes = ParseAttributes(*Attributes);
  }
  Option.OptionalData = OptionalDataArgument(Parsed);
  if (Parsed.Operands().empty()) {
    Fail(ExitUsage, "at least one PATHTEXT operand expected");
  }
  for (const std::string &Operand : Parsed.Operands()) {
    CodecError Error;
    auto Path = PathFromText(CheckedText(Operand), 0, &Error);
    if (!Path) Fail(ExitBadInput, Error.Message);
    // Each converted path brings its own end-of-path node, so plain concatenation gives a list
    // that SplitPathList can cut apart again.
    Option.Paths.insert(Option.Paths.end(), Path->begin(), Path->end());
  }
  WriteBinary(BuildCheckedOption(Option));
  return 0;
}

}  // namespace devpath_tool
