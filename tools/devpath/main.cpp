// devpath: device path text on the command line, through the module's own
// to-text and from-text tables (the host build of the same sources).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "notifier/pool.h"
#include "platform/heap_pool.h"
#include "tools/devpath/load_option.h"
#include "tools/devpath/text_codec.h"
#include "walk/from_text_walker.h"
#include "walk/to_text_walker.h"

namespace {

using namespace devpath_tool;
using ByteVector = std::vector<std::uint8_t>;

constexpr int ExitBadInput = 1;
constexpr int ExitUsage = 2;

const char Usage[] =
    "usage: devpath COMMAND [ARGS]\n"
    "\n"
    "Binary device paths to text and back, in the UEFI text device path form.\n"
    "\n"
    "commands:\n"
    "  to-text [--display-only] [--shortcuts] HEX\n"
    "      print the text of a whole device path (it must end with an end-of-path node)\n"
    "  node-to-text [--display-only] [--shortcuts] HEX\n"
    "      print the text of one node (bytes after its Length are ignored)\n"
    "  from-text TEXT\n"
    "      print the binary path for TEXT as hex (upper-case, ending with 7FFF0400)\n"
    "  node-from-text TEXT\n"
    "      print the one node that TEXT names, as hex\n"
    "  load-option [--efivarfs | --raw] FILE\n"
    "      decode an EFI_LOAD_OPTION: description, attributes, path text (with\n"
    "      shortcuts) and optional data; the 4-byte attribute prefix that efivarfs\n"
    "      puts before a variable's data is detected, or forced with --efivarfs\n"
    "      (prefix present) or --raw (no prefix); FILE - reads standard input\n"
    "  boot-entries [DIR]\n"
    "      the same for every Boot#### variable in DIR (default\n"
    "      /sys/firmware/efi/efivars), each after a Boot#### line, in BootOrder\n"
    "      order when BootOrder exists, the entries it does not name after them\n"
    "  make-load-option --description TEXT [--attributes N] [--optional-data HEX] PATHTEXT\n"
    "      write an EFI_LOAD_OPTION for PATHTEXT to standard output (attributes\n"
    "      default to 1, active)\n"
    "\n"
    "HEX is the bytes as hex digits, either case, white space ignored; TEXT is\n"
    "UTF-8. An argument of - is read from standard input.\n"
    "\n"
    "--display-only  use the shorter display forms where a node kind has one\n"
    "--shortcuts     use the short forms of well-known vendor nodes (VenVt100(), ...)\n"
    "\n"
    "exit status: 0 success, 1 bad input, 2 usage error\n";

const char GlobalVariableGuid[] = "8be4df61-93ca-11d2-aa0d-00e098032b8c";

struct Failure {
  int Status;
  std::string Message;
};

[[noreturn]] void Fail(int Status, const std::string &Message) { throw Failure{Status, Message}; }

std::string ReadStream(std::istream &In) {
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

std::string ArgumentText(const std::string &Argument) {
  if (Argument == "-") {
    std::string Text = ReadStream(std::cin);
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r')) {
      Text.pop_back();
    }
    return Text;
  }
  return Argument;
}

ByteVector ReadFileBytes(const std::string &Path) {
  if (Path == "-") {
    std::string Data = ReadStream(std::cin);
    return ByteVector(Data.begin(), Data.end());
  }
  std::ifstream In(Path, std::ios::binary);
  if (!In) {
    Fail(ExitBadInput, "cannot open " + Path);
  }
  std::string Data = ReadStream(In);
  if (In.bad()) {
    Fail(ExitBadInput, "cannot read " + Path);
  }
  return ByteVector(Data.begin(), Data.end());
}

ByteVector HexArgument(const std::string &Argument) {
  std::string Why;
  auto Bytes = ParseHex(ArgumentText(Argument), &Why);
  if (!Bytes) {
    Fail(ExitBadInput, "bad hex input: " + Why);
  }
  return *Bytes;
}

// The walker reads NUL-terminated text: a NUL inside the text (possible from
// standard input) would cut it short without a word, so it is refused.
std::u16string TextArgument(const std::string &Argument) {
  auto Text = Utf16FromUtf8(ArgumentText(Argument));
  if (!Text) {
    Fail(ExitBadInput, "text is not valid UTF-8");
  }
  if (Text->find(u'\0') != std::u16string::npos) {
    Fail(ExitBadInput, "text holds a NUL character");
  }
  return *Text;
}

std::string TakeText(CHAR16 *Text, UINTN Length) {
  std::string Out = Utf8FromUtf16(Text, Length);
  PoolFree(Text);
  return Out;
}

std::string ToTextError(const DevicePathErrorInfo &Info) {
  if (Info.Error == DevicePathOutOfMemory) {
    return DevicePathErrorText(Info.Error);
  }
  return "node " + std::to_string(Info.NodeIndex) + " at byte " + std::to_string(Info.ByteOffset) +
         ": " + DevicePathErrorText(Info.Error);
}

std::string PathText(const ByteVector &Path, bool DisplayOnly, bool Shortcuts) {
  UINTN Length = 0;
  DevicePathErrorInfo Info = {};
  CHAR16 *Text = DevicePathToText(&HostToTextTables, Path.data(), Path.size(),
                                  DisplayOnly ? TRUE : FALSE, Shortcuts ? TRUE : FALSE, &Length,
                                  &Info);
  if (Text == nullptr) {
    Fail(ExitBadInput, ToTextError(Info));
  }
  return TakeText(Text, Length);
}

// Splits the flags of the to-text commands from their one operand.
void ToTextArguments(const std::vector<std::string> &Args, bool *DisplayOnly, bool *Shortcuts,
                     std::string *Operand) {
  bool HaveOperand = false;
  for (const std::string &Arg : Args) {
    if (Arg == "--display-only") {
      *DisplayOnly = true;
    } else if (Arg == "--shortcuts") {
      *Shortcuts = true;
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
}

std::string OneOperand(const std::vector<std::string> &Args, const char *What) {
  if (Args.size() != 1 || (Args[0].size() > 1 && Args[0][0] == '-')) {
    Fail(ExitUsage, std::string("one ") + What + " operand expected");
  }
  return Args[0];
}

int ToTextCommand(const std::vector<std::string> &Args) {
  bool DisplayOnly = false, Shortcuts = false;
  std::string Operand;
  ToTextArguments(Args, &DisplayOnly, &Shortcuts, &Operand);
  std::cout << PathText(HexArgument(Operand), DisplayOnly, Shortcuts) << '\n';
  return 0;
}

int NodeToTextCommand(const std::vector<std::string> &Args) {
  bool DisplayOnly = false, Shortcuts = false;
  std::string Operand;
  ToTextArguments(Args, &DisplayOnly, &Shortcuts, &Operand);
  ByteVector Node = HexArgument(Operand);
  UINTN Length = 0;
  DevicePathErrorInfo Info = {};
  CHAR16 *Text = DeviceNodeToText(&HostToTextTables, Node.data(), Node.size(),
                                  DisplayOnly ? TRUE : FALSE, Shortcuts ? TRUE : FALSE, &Length,
                                  &Info);
  if (Text == nullptr) {
    Fail(ExitBadInput, ToTextError(Info));
  }
  std::cout << TakeText(Text, Length) << '\n';
  return 0;
}

// The walker counts UTF-16 code units; the message counts characters, so a
// surrogate pair before the failing node counts once.
std::string FromTextError(const TextPathErrorInfo &Info, const std::u16string &Text) {
  if (Info.Error == TextPathOutOfMemory || Info.Error == TextPathTooLong) {
    return TextPathErrorText(Info.Error);
  }
  std::size_t Characters = 0;
  for (std::size_t Index = 0; Index < Info.TextOffset && Index < Text.size(); Index++) {
    bool Trailing = Text[Index] >= 0xDC00 && Text[Index] <= 0xDFFF && Index > 0 &&
                    Text[Index - 1] >= 0xD800 && Text[Index - 1] <= 0xDBFF;
    if (!Trailing) Characters++;
  }
  return "node " + std::to_string(Info.NodeIndex) + " at character " +
         std::to_string(Characters) + ": " + TextPathErrorText(Info.Error);
}

ByteVector PathFromText(const std::u16string &Text) {
  UINTN Size = 0;
  TextPathErrorInfo Info = {};
  UINT8 *Path = DevicePathFromText(&HostFromTextTables, Text.c_str(), &Size, &Info);
  if (Path == nullptr) {
    Fail(ExitBadInput, FromTextError(Info, Text));
  }
  ByteVector Out(Path, Path + Size);
  PoolFree(Path);
  return Out;
}

int FromTextCommand(const std::vector<std::string> &Args) {
  ByteVector Path = PathFromText(TextArgument(OneOperand(Args, "TEXT")));
  std::cout << FormatHex(Path.data(), Path.size()) << '\n';
  return 0;
}

int NodeFromTextCommand(const std::vector<std::string> &Args) {
  std::u16string Text = TextArgument(OneOperand(Args, "TEXT"));
  UINTN Size = 0;
  TextPathErrorInfo Info = {};
  UINT8 *Node = DeviceNodeFromText(&HostFromTextTables, Text.c_str(), &Size, &Info);
  if (Node == nullptr) {
    Fail(ExitBadInput, FromTextError(Info, Text));
  }
  std::cout << FormatHex(Node, Size) << '\n';
  PoolFree(Node);
  return 0;
}

// The lines that describe a load option. Every path is converted before
// anything is printed, so a refused path leaves no partial output.
std::string LoadOptionText(const LoadOption &Option) {
  std::string Out = "Description: " +
                    Utf8FromUtf16(Option.Description.data(), Option.Description.size()) + '\n';
  char Attributes[16];
  std::snprintf(Attributes, sizeof Attributes, "0x%08X", Option.Attributes);
  Out += std::string("Attributes: ") + Attributes + " (" + DescribeAttributes(Option.Attributes) +
         ")\n";
  for (const ByteVector &Path : SplitFilePathList(Option.FilePathList)) {
    Out += "Path: " + PathText(Path, false, true) + '\n';
  }
  if (!Option.OptionalData.empty()) {
    Out += "OptionalData: " + FormatHex(Option.OptionalData.data(), Option.OptionalData.size()) +
           '\n';
  }
  return Out;
}

int LoadOptionCommand(const std::vector<std::string> &Args) {
  std::optional<bool> Prefix;
  std::vector<std::string> Operands;
  for (const std::string &Arg : Args) {
    if (Arg == "--efivarfs") {
      Prefix = true;
    } else if (Arg == "--raw") {
      Prefix = false;
    } else if (Arg.size() > 1 && Arg[0] == '-') {
      Fail(ExitUsage, "unknown option " + Arg);
    } else {
      Operands.push_back(Arg);
    }
  }
  if (Operands.size() != 1) {
    Fail(ExitUsage, "one FILE operand expected");
  }
  std::string Why;
  auto Option = DecodeLoadOption(ReadFileBytes(Operands[0]), Prefix, &Why);
  if (!Option) {
    Fail(ExitBadInput, Operands[0] + ": " + Why);
  }
  std::cout << LoadOptionText(*Option);
  return 0;
}

// The number of a "Boot####-<global GUID>" file name, or -1.
int BootNumber(const std::string &Name) {
  if (Name.size() != 8 + 1 + 36 || Name.compare(0, 4, "Boot") != 0 || Name[8] != '-') {
    return -1;
  }
  std::string Guid = Name.substr(9);
  std::transform(Guid.begin(), Guid.end(), Guid.begin(),
                 [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
  if (Guid != GlobalVariableGuid) {
    return -1;
  }
  int Number = 0;
  for (int I = 4; I < 8; I++) {
    char C = Name[I];
    int V = (C >= '0' && C <= '9') ? C - '0' : (C >= 'A' && C <= 'F') ? C - 'A' + 10 : -1;
    if (V < 0) {
      return -1;
    }
    Number = Number * 16 + V;
  }
  return Number;
}

// Each Boot#### variable as a "Boot####" line followed by the load-option
// lines. An entry that cannot be read or decoded is reported on standard
// error and the others still print; the status is then 1.
int BootEntriesCommand(const std::vector<std::string> &Args) {
  if (Args.size() > 1 || (Args.size() == 1 && Args[0].size() > 1 && Args[0][0] == '-')) {
    Fail(ExitUsage, "at most one DIR operand expected");
  }
  std::filesystem::path Dir = Args.empty() ? "/sys/firmware/efi/efivars" : Args[0];
  std::error_code Error;
  std::map<int, std::filesystem::path> Entries;
  std::filesystem::path OrderFile;
  std::filesystem::directory_iterator It(Dir, Error);
  for (; !Error && It != std::filesystem::directory_iterator(); It.increment(Error)) {
    std::string Name = It->path().filename().string();
    int Number = BootNumber(Name);
    if (Number >= 0) {
      Entries[Number] = It->path();
    } else if (Name == std::string("BootOrder-") + GlobalVariableGuid) {
      OrderFile = It->path();
    }
  }
  if (Error) {
    Fail(ExitBadInput, "cannot read " + Dir.string() + ": " + Error.message());
  }
  std::vector<int> Order;
  if (!OrderFile.empty()) {
    ByteVector Data = ReadFileBytes(OrderFile.string());
    // efivarfs data: the 4-byte attributes, then UINT16 entry numbers.
    for (std::size_t I = 4; I + 1 < Data.size(); I += 2) {
      Order.push_back(Data[I] | (Data[I + 1] << 8));
    }
    char Line[8];
    std::cout << "BootOrder:";
    for (std::size_t I = 0; I < Order.size(); I++) {
      std::snprintf(Line, sizeof Line, "%s%04X", I == 0 ? " " : ",", Order[I]);
      std::cout << Line;
    }
    std::cout << '\n';
  }
  for (const auto &Entry : Entries) {
    if (std::find(Order.begin(), Order.end(), Entry.first) == Order.end()) {
      Order.push_back(Entry.first);
    }
  }
  int Status = 0;
  std::vector<int> Shown;
  for (int Number : Order) {
    auto Found = Entries.find(Number);
    // BootOrder may name an entry twice or one that does not exist.
    if (Found == Entries.end() || std::find(Shown.begin(), Shown.end(), Number) != Shown.end()) {
      continue;
    }
    Shown.push_back(Number);
    char Name[16];
    std::snprintf(Name, sizeof Name, "Boot%04X", Number);
    try {
      std::string Why;
      auto Option = DecodeLoadOption(ReadFileBytes(Found->second.string()), true, &Why);
      if (!Option) {
        Fail(ExitBadInput, Why);
      }
      std::cout << Name << '\n' << LoadOptionText(*Option);
    } catch (const Failure &F) {
      std::cout.flush();
      std::cerr << "devpath: " << Name << ": " << F.Message << '\n';
      Status = ExitBadInput;
    }
  }
  return Status;
}

std::uint32_t ParseAttributes(const std::string &Text) {
  std::size_t Used = 0;
  unsigned long long Value = 0;
  try {
    Value = std::stoull(Text, &Used, 0);
  } catch (const std::exception &) {
    Fail(ExitUsage, "bad --attributes value " + Text);
  }
  if (Used != Text.size() || Value > 0xFFFFFFFFULL || Text[0] == '-') {
    Fail(ExitUsage, "bad --attributes value " + Text);
  }
  return static_cast<std::uint32_t>(Value);
}

int MakeLoadOptionCommand(const std::vector<std::string> &Args) {
  LoadOption Option;
  Option.Attributes = LoadOptionActive;
  bool HaveDescription = false;
  std::vector<std::string> Operands;
  for (std::size_t I = 0; I < Args.size(); I++) {
    const std::string &Arg = Args[I];
    auto Value = [&]() -> const std::string & {
      if (I + 1 >= Args.size()) {
        Fail(ExitUsage, Arg + " needs a value");
      }
      return Args[++I];
    };
    if (Arg == "--description") {
      auto Text = Utf16FromUtf8(Value());
      if (!Text) {
        Fail(ExitUsage, "--description is not valid UTF-8");
      }
      Option.Description = *Text;
      HaveDescription = true;
    } else if (Arg == "--attributes") {
      Option.Attributes = ParseAttributes(Value());
    } else if (Arg == "--optional-data") {
      std::string Why;
      auto Data = ParseHex(Value(), &Why);
      if (!Data) {
        Fail(ExitUsage, "bad --optional-data: " + Why);
      }
      Option.OptionalData = *Data;
    } else if (Arg.size() > 1 && Arg[0] == '-') {
      Fail(ExitUsage, "unknown option " + Arg);
    } else {
      Operands.push_back(Arg);
    }
  }
  if (!HaveDescription) {
    Fail(ExitUsage, "--description is required");
  }
  if (Operands.size() != 1) {
    Fail(ExitUsage, "one PATHTEXT operand expected");
  }
  Option.FilePathList = PathFromText(TextArgument(Operands[0]));
  if (Option.FilePathList.size() > 0xFFFF) {
    Fail(ExitBadInput, "file path list is longer than 65,535 bytes");
  }
  ByteVector Data = EncodeLoadOption(Option);
  std::cout.write(reinterpret_cast<const char *>(Data.data()), static_cast<std::streamsize>(Data.size()));
  std::cout.flush();
  return std::cout ? 0 : ExitBadInput;
}

}  // namespace

int main(int Argc, char **Argv) {
  std::vector<std::string> Args(Argv + 1, Argv + Argc);
  if (Args.empty()) {
    std::cerr << "devpath: missing command\n" << Usage;
    return ExitUsage;
  }
  if (Args[0] == "--help" || Args[0] == "-h" || Args[0] == "help") {
    std::cout << Usage;
    return 0;
  }
  std::string Command = Args[0];
  Args.erase(Args.begin());
  HostPool Pool;
  try {
    if (Command == "to-text") return ToTextCommand(Args);
    if (Command == "node-to-text") return NodeToTextCommand(Args);
    if (Command == "from-text") return FromTextCommand(Args);
    if (Command == "node-from-text") return NodeFromTextCommand(Args);
    if (Command == "load-option") return LoadOptionCommand(Args);
    if (Command == "boot-entries") return BootEntriesCommand(Args);
    if (Command == "make-load-option") return MakeLoadOptionCommand(Args);
    Fail(ExitUsage, "unknown command " + Command + " (see devpath --help)");
  } catch (const Failure &F) {
    std::cout.flush();
    std::cerr << "devpath: " << F.Message << '\n';
    if (F.Status == ExitUsage) {
      std::cerr << "usage: see devpath --help\n";
    }
    return F.Status;
  } catch (const std::exception &E) {
    std::cout.flush();
    std::cerr << "devpath: " << E.what() << '\n';
    return ExitBadInput;
  }
}
