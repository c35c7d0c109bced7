// smm-sim: loads a module image onto the simulated SMM platform, runs its entry
// point, raises power events and prints what the module did, one fact a line.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loader/pe_image.h"
#include "notifier/setup.h"
#include "platform/event_run.h"
#include "platform/sim_platform.h"

namespace {

constexpr const char *Usage =
    "usage: smm-sim [options] IMAGE [EVENT...]\n"
    "\n"
    "Loads the PE32+ module IMAGE onto a simulated SMM platform, runs its entry\n"
    "point, then raises each EVENT in order. EVENT is one of power-button, s3, s4, s5.\n"
    "\n"
    "Options:\n"
    "  --setup-byte N        the \"Setup\" variable holds 5409 zero bytes with byte 5261 = N\n"
    "                        (the default, with N = 0)\n"
    "  --setup-size N        the \"Setup\" variable holds N bytes (zeros, and byte 5261 = the\n"
    "                        --setup-byte value when N > 5261)\n"
    "  --no-setup            there is no \"Setup\" variable\n"
    "  --outside-smm         InSmm answers FALSE\n"
    "  --missing NAME        NAME is not installed (its lookup answers EFI_NOT_FOUND); NAME is\n"
    "                        smm-base2, smm-access2, power-button-dispatch or sx-dispatch\n"
    "  --no-command-service  the platform command service is not published\n"
    "  --fail-register K     the K-th Register call (1 to 4) answers EFI_OUT_OF_RESOURCES\n"
    "  --fail-command CODE   SendCommand with that code answers EFI_DEVICE_ERROR\n"
    "  --fail-open           OpenInterface always answers EFI_NOT_READY\n"
    "  --help                show this text\n"
    "Numbers are decimal or 0x-prefixed hexadecimal; options may be repeated, and\n"
    "--missing and --fail-command accumulate.\n"
    "\n"
    "Output, in the order things happen:\n"
    "  register power-button entry     for each Register call (also: register sx S3 entry,\n"
    "                                  S4, S5)\n"
    "  entry STATUS                    the entry point's result\n"
    "  event NAME                      for each EVENT, followed by\n"
    "  command 0xCODE 0xARG            for each SendCommand (hex, upper-case, no padding)\n"
    "  result STATUS | no handler      the handler's status, or nothing registered for it\n"
    "  smram blocks in use: N          last: SMRAM pool blocks still allocated\n"
    "STATUS is the standard name (EFI_SUCCESS, EFI_NOT_FOUND, ...) or 0x and 16 hex\n"
    "digits.\n"
    "\n"
    "Exit status: 0 when the run completed (whatever the statuses), 1 when the image\n"
    "cannot be loaded, 2 for usage errors.\n";

struct Options {
  std::optional<std::uint64_t> SetupByte;
  std::optional<std::uint64_t> SetupSize;
  bool NoSetup = false;
  bool OutsideSmm = false;
  std::vector<SimProtocol> Missing;
  bool NoCommandService = false;
  std::optional<std::uint64_t> FailRegister;
  std::vector<std::uint32_t> FailCommands;
  bool FailOpen = false;
  std::string Image;
  std::vector<SimEvent> Events;
};

// Thrown only inside argument parsing, for a usage error.
struct UsageError {
  std::string Message;
};

std::uint64_t ParseNumber(std::string_view Option, const std::string &Text, std::uint64_t Min,
                          std::uint64_t Max) {
  const bool IsHex = Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X');
  const std::string Digits = IsHex ? Text.substr(2) : Text;
  const std::string Allowed = IsHex ? "0123456789abcdefABCDEF" : "0123456789";
  if (Digits.empty() || Digits.find_first_not_of(Allowed) != std::string::npos) {
    throw UsageError{"bad number '" + Text + "' for " + std::string(Option)};
  }
  errno = 0;
  const unsigned long long Value = std::strtoull(Digits.c_str(), nullptr, IsHex ? 16 : 10);
  if (errno == ERANGE || Value < Min || Value > Max) {
    throw UsageError{"number '" + Text + "' for " + std::string(Option) + " is out of range (" +
                     std::to_string(Min) + " to " + std::to_string(Max) + ")"};
  }
  return Value;
}

const std::map<std::string, SimProtocol> ProtocolNames = {
    {"smm-base2", SimProtocol::SmmBase2},
    {"smm-access2", SimProtocol::SmmAccess2},
    {"power-button-dispatch", SimProtocol::PowerButtonDispatch},
    {"sx-dispatch", SimProtocol::SxDispatch},
};

Options ParseArguments(int Argc, char **Argv, bool &Help) {
  Options Result;
  bool OptionsDone = false;
  std::vector<std::string> Positional;
  for (int I = 1; I < Argc; I++) {
    std::string Arg = Argv[I];
    if (OptionsDone || Arg.size() < 2 || Arg[0] != '-') {
      Positional.push_back(Arg);
      continue;
    }
    if (Arg == "--") {
      OptionsDone = true;
      continue;
    }
    std::string Name = Arg;
    std::optional<std::string> Inline;
    if (auto Eq = Arg.find('='); Arg.rfind("--", 0) == 0 && Eq != std::string::npos) {
      Name = Arg.substr(0, Eq);
      Inline = Arg.substr(Eq + 1);
    }
    auto Value = [&]() -> std::string {
      if (Inline) return *Inline;
      if (I + 1 >= Argc) throw UsageError{Name + " needs a value"};
      return Argv[++I];
    };
    auto NoValue = [&] {
      if (Inline) throw UsageError{Name + " takes no value"};
    };
    if (Name == "--help" || Name == "-h") {
      NoValue();
      Help = true;
      return Result;
    } else if (Name == "--setup-byte") {
      Result.SetupByte = ParseNumber(Name, Value(), 0, 0xFF);
    } else if (Name == "--setup-size") {
      Result.SetupSize = ParseNumber(Name, Value(), 0, 1u << 24);
    } else if (Name == "--no-setup") {
      NoValue();
      Result.NoSetup = true;
    } else if (Name == "--outside-smm") {
      NoValue();
      Result.OutsideSmm = true;
    } else if (Name == "--missing") {
      const std::string Which = Value();
      auto It = ProtocolNames.find(Which);
      if (It == ProtocolNames.end()) {
        throw UsageError{"unknown protocol '" + Which +
                         "' for --missing (smm-base2, smm-access2, power-button-dispatch, "
                         "sx-dispatch)"};
      }
      Result.Missing.push_back(It->second);
    } else if (Name == "--no-command-service") {
      NoValue();
      Result.NoCommandService = true;
    } else if (Name == "--fail-register") {
      Result.FailRegister = ParseNumber(Name, Value(), 1, 4);
    } else if (Name == "--fail-command") {
      Result.FailCommands.push_back(static_cast<std::uint32_t>(ParseNumber(Name, Value(), 0, 0xFFFFFFFFu)));
    } else if (Name == "--fail-open") {
      NoValue();
      Result.FailOpen = true;
    } else {
      throw UsageError{"unknown option '" + Arg + "'"};
    }
  }
  if (Result.NoSetup && (Result.SetupByte || Result.SetupSize)) {
    throw UsageError{"--no-setup cannot be combined with --setup-byte or --setup-size"};
  }
  if (Positional.empty()) {
    throw UsageError{"no IMAGE given"};
  }
  Result.Image = Positional[0];
  for (std::size_t I = 1; I < Positional.size(); I++) {
    const std::optional<SimEvent> Event = ParseSimEvent(Positional[I]);
    if (!Event) {
      throw UsageError{"unknown event '" + Positional[I] + "' (power-button, s3, s4, s5)"};
    }
    Result.Events.push_back(*Event);
  }
  return Result;
}

}  // namespace

int main(int Argc, char **Argv) {
  Options Opt;
  try {
    bool Help = false;
    Opt = ParseArguments(Argc, Argv, Help);
    if (Help) {
      std::cout << Usage;
      return 0;
    }
  } catch (const UsageError &Error) {
    std::cerr << "smm-sim: " << Error.Message << "\n" << "Try 'smm-sim --help'.\n";
    return 2;
  }

  std::string Error;
  std::unique_ptr<PeImage> Image = PeImage::LoadFile(Opt.Image, Error);
  if (Image == nullptr) {
    std::cerr << "smm-sim: " << Error << "\n";
    return 1;
  }

  SimPlatform Platform;
  if (!Opt.NoSetup) {
    const std::size_t Size = Opt.SetupSize ? *Opt.SetupSize : SetupVariableBufferSize;
    Platform.SetSetupVariable(Size, static_cast<UINT8>(Opt.SetupByte.value_or(0)));
  }
  Platform.SetInSmm(!Opt.OutsideSmm);
  for (SimProtocol Protocol : Opt.Missing) Platform.Uninstall(Protocol);
  if (Opt.NoCommandService) Platform.ClearConfigurationTable();
  if (Opt.FailRegister) Platform.FailCall(PlatformCall::Register, *Opt.FailRegister, EFI_OUT_OF_RESOURCES);
  for (std::uint32_t Code : Opt.FailCommands) Platform.SetCommandStatus(Code, EFI_DEVICE_ERROR);
  if (Opt.FailOpen) Platform.FailCall(PlatformCall::OpenInterface, 0, EFI_NOT_READY);

  for (const std::string &Line :
       RunEvents(Platform, Image->EntryPoint(), Image->Base(), Opt.Events)) {
    std::cout << Line << "\n";
  }
  std::cout.flush();
  return 0;
}
