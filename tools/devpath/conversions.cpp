// to-text, node-to-text, from-text and node-from-text.
#include <iostream>

#include "tools/devpath/commands.h"
#include "tools/devpath/path_codec.h"
#include "tools/devpath/text_codec.h"

namespace devpath_tool {
namespace {

// Shared by to-text and node-to-text, which take the same options.
const char ToTextHelp[] =
    "usage: devpath to-text [--display-only] [--shortcuts] HEX\n"
    "       devpath node-to-text [--display-only] [--shortcuts] HEX\n"
    "\n"
    "Print the text of a whole device path (it must end with an end-of-path node),\n"
    "or of one node (bytes after its Length are ignored). HEX - reads standard input.\n"
    "\n"
    "  --display-only  use the shorter display forms where a node kind has one\n"
    "  --shortcuts     use the short forms of well-known vendor nodes (VenVt100(), ...)\n";

// Shared by from-text and node-from-text.
const char FromTextHelp[] =
    "usage: devpath from-text [--strict] TEXT\n"
    "       devpath node-from-text [--strict] TEXT\n"
    "\n"
    "Print the binary path for TEXT as hex (upper-case, ending with 7FFF0400), or\n"
    "the one node that TEXT names. TEXT - reads standard input.\n"
    "\n"
    "  --strict  refuse out-of-range numbers, malformed GUIDs, addresses and hex\n"
    "            strings, extra parameters and node texts that are no keyword\n"
    "            (which the lenient reading turns into zeros, drops or reads as\n"
    "            file paths), with the offending parameter's position\n";

// Splits the flags of the to-text commands from their one operand.
unsigned ToTextArguments(const Words &Args, std::string *Operand) {
  // Options may stand before or after the operand, and repeating one changes nothing, since the
  // flags are combined with OR. A lone "-" is too short to count as an option, so it is taken as
  // the operand that stands for standard input.
  unsigned Flags = 0;
  bool HaveOperand = false;
  for (const std::string &Arg : Args) {
    if (Arg == "--display-only") {
      Flags |= DEVPATH_DISPLAY_ONLY;
    } else if (Arg == "--shortcuts") {
      Flags |= DEVPATH_SHORTCUTS;
    } else if (Arg.size() > 1 && Arg[0] == '-') {
      Fail(ExitUsage, "unknown option " + Arg);
    } else if (HaveOperand) {
      Fail(ExitUsage, "one HEX operand expected");
    } else {
      *Operand = Arg;
      HaveOperand = true;
    }
  }
  if (!HaveOperand) {
    Fail(ExitUsage, "missing HEX operand");
  }
  return Flags;
}

// The one TEXT operand, after an optional --strict.
std::string FromTextArguments(const Words &Args, unsigned *Flags) {
  // Whatever is not --strict is collected as an operand, an unknown option included. The test
  // below then refuses a word that starts with "-" unless it is "-" alone, so "--strct" ends as a
  // usage failure and is not read as path text.
  Words Operands;
  for (const std::string &Arg : Args) {
    if (Arg == "--strict") {
      *Flags |= DEVPATH_STRICT;
    } else {
      Operands.push_back(Arg);
    }
  }
  if (Operands.size() != 1 || (Operands[0].size() > 1 && Operands[0][0] == '-')) {
    Fail(ExitUsage, "one TEXT operand expected");
  }
  return Operands[0];
}

}  // namespace

// The commands call this before they look at their arguments, so help is printed even when the
// rest of the line is wrong.
bool PrintHelp(const Words &Args, const char *Help) {
  if (!WantsHelp(Args)) return false;
  std::cout << Help;
  return true;
}

std::string CheckedText(const std::string &Argument) {
  std::string Text = ArgumentText(Argument);
  // The conversion is run just to learn whether the text is valid UTF-8; its result is not kept.
  if (!Utf16FromUtf8(Text)) {
    Fail(ExitBadInput, "text is not valid UTF-8");
  }
  // The library reads NUL-terminated text: a NUL inside the text (possible
  // from standard input) would cut it short without a word.
  if (Text.find('\0') != std::string::npos) {
    Fail(ExitBadInput, "text holds a NUL character");
  }
  return Text;
}

// Text is printed after the whole conversion has succeeded, so a failure leaves standard output
// empty. The three commands below follow the same course: help, arguments, conversion, then one
// line of output.
int ToTextCommand(const Words &Args) {
  if (PrintHelp(Args, ToTextHelp)) return 0;
  std::string Operand;
  unsigned Flags = ToTextArguments(Args, &Operand);
  CodecError Error;
  auto Text = PathToText(HexArgument(Operand), Flags, &Error);
  if (!Text) Fail(ExitBadInput, Error.Message);
  std::cout << *Text << '\n';
  return 0;
}

int NodeToTextCommand(const Words &Args) {
  if (PrintHelp(Args, ToTextHelp)) return 0;
  std::string Operand;
  unsigned Flags = ToTextArguments(Args, &Operand);
  CodecError Error;
  // Takes the same flags as to-text but hands the bytes over as one node, so no end-of-path node
  // is needed.
  auto Text = NodeToText(HexArgument(Operand), Flags, &Error);
  if (!Text) Fail(ExitBadInput, Error.Message);
  std::cout << *Text << '\n';
  return 0;
}

int FromTextCommand(const Words &Args) {
  if (PrintHelp(Args, FromTextHelp)) return 0;
  // Zero means the lenient reading; FromTextArguments adds the strict flag when it is asked for.
  unsigned Flags = 0;
  std::string Text = CheckedText(FromTextArguments(Args, &Flags));
  CodecError Error;
  auto Path = PathFromText(Text, Flags, &Error);
  if (!Path) Fail(ExitBadInput, Error.Message);
  std::cout << FormatHex(Path->data(), Path->size()) << '\n';
  return 0;
}

int NodeFromTextCommand(const Words &Args) {
  if (PrintHelp(Args, FromTextHelp)) return 0;
  unsigned Flags = 0;
  std::string Text = CheckedText(FromTextArguments(Args, &Flags));
  CodecError Error;
  // The result is the bytes of one node, printed as hex in the same way as a whole path.
  auto Node = NodeFromText(Text, Flags, &Error);
  if (!Node) Fail(ExitBadInput, Error.Message);
  std::cout << FormatHex(Node->data(), Node->size()) << '\n';
  return 0;
}

}  // namespace devpath_tool
