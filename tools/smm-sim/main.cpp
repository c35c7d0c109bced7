// smm-sim: loads a module image onto the simulated SMM platform, runs its entry
// point, raises power events and prints what the module did, one fact a line
// (or one JSON document). IMAGE is a PE32+ image or an FFS file around one,
// which is dispatched only when its dependency expression holds.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "firmware/depex_evaluator.h"
#include "loader/pe_image.h"
#include "notifier/setup.h"
#include "platform/event_run.h"
#include "platform/published_guids.h"
#include "platform/sim_platform.h"
#include "tools/smm-sim/json_report.h"
#include "tools/smm-sim/module_file.h"

#ifndef NOTIFIER_VERSION
// Used when the build defines no version. A replacement must be a quoted string, since it is
// streamed as text.
#define NOTIFIER_VERSION "0.0.0"
#endif

namespace {

// Option names, number ranges, protocol names and exit statuses are written out here and again in
// the code below, so a change to one needs the same change in the other.
constexpr const char *Usage =
    "usage: smm-sim [options] IMAGE [EVENT...]\n"
    "\n"
    "Loads the module IMAGE onto a simulated SMM platform, runs its entry point,\n"
    "then raises each EVENT in order. EVENT is one of power-button, s3, s4, s5.\n"
    "IMAGE is a PE32+ image, or an FFS file of type SMM (0x0A) holding one (such as\n"
    "notifier.ffs), told apart by content. An FFS file's header and file checksums,\n"
    "State, sizes and sections are checked, and its SMM dependency expression is\n"
    "evaluated against the platform's SMM protocol database, then its boot-services\n"
    "one: when it does not hold, nothing runs.\n"
    "\n"
    "Options:\n"
    "  --setup-byte N        the \"Setup\" variable holds 5409 zero bytes with byte 5261 = N\n"
    "                        (the default, with N = 0)\n"
    "  --setup-size N        the \"Setup\" variable holds N bytes (zeros, and byte 5261 = the\n"
    "                        --setup-byte value when N > 5261)\n"
    "  --no-setup            there is no \"Setup\" variable\n"
    "  --outside-smm         InSmm answers FALSE\n"
    "  --missing NAME        NAME is not installed (its lookup answers EFI_NOT_FOUND); NAME is\n"
    "                        smm-base2, smm-access2, power-button-dispatch, sx-dispatch or\n"
    "                        variable-arch (the variable architectural protocol)\n"
    "  --no-command-service  the platform command service is not published\n"
    "  --fail-register K     the K-th Register call (1 to 4) answers EFI_OUT_OF_RESOURCES\n"
    "  --fail-command CODE   SendCommand with that code answers EFI_DEVICE_ERROR\n"
    "  --fail-open           OpenInterface always answers EFI_NOT_READY\n"
    "  --trace               also print, before each effect, a \"trace ...\" line for every\n"
    "                        service call the image makes, with its arguments and status\n"
    "  --json                print one JSON document instead of the lines\n"
    "  --help                show this text\n"
    "  --version             print the version\n"
    "Numbers are decimal or 0x-prefixed hexadecimal; options may be repeated, and\n"
    "--missing and --fail-command accumulate.\n"
    "\n"
    "Output, in the order things happen:\n"
    "  register power-button entry     for each Register call (also: register sx S3 entry,\n"
    "                                  S4, S5)\n"
    "  entry STATUS                    the entry point's result\n"
    "  event NAME                      for each EVENT, followed by\n"
    "  command 0xCODE 0xARG            for each SendCommand (hex, upper-case, no padding)\n"
    "  open command-service            for each OpenInterface that fails\n"
    "  result STATUS | no handler      the handler's status, or nothing registered for it\n"
    "  smram blocks in use: N          last: SMRAM pool blocks still allocated\n"
    "  not dispatched: depex needs NAME  alone, when the dependency expression fails\n"
    "A register, command or open line whose call failed ends in \" -> STATUS\", and\n"
    "\" (injected)\" when an option caused it: command 0x35 0x0 -> EFI_DEVICE_ERROR (injected).\n"
    "STATUS is the standard name (EFI_SUCCESS, EFI_NOT_FOUND, ...) or 0x and 16 hex\n"
    "digits.\n"
    "\n"
    "Exit status: 0 when the run completed (whatever the statuses), 1 when the image\n"
    "cannot be loaded or the FFS file or its dependency expression is malformed, 2 for\n"
    "usage errors, 3 when the dependency expression kept the module from running.\n";

// The optional fields tell "not given" apart from a given 0. That lets --no-setup conflict even
// with an explicit --setup-byte 0, and lets --setup-size 0 differ from the default size.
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
  bool Trace = false;
  bool Json = false;
  std::string Image;
  std::vector<SimEvent> Events;
};

// Thrown only inside argument parsing, for a usage error.
struct UsageError {
  std::string Message;
};

// Reads decimal or 0x-prefixed hexadecimal and accepts Min and Max themselves. "0x1F" loses its
// prefix and is read in base 16 as 31, while "010" is decimal 10, not octal. A bare "0x" is too
// short to count as hexadecimal, so it is refused for its 'x'.
std::uint64_t ParseNumber(std::string_view Option, const std::string &Text, std::uint64_t Min,
                          std::uint64_t Max) {
  const bool IsHex = Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X');
  const std::string Digits = IsHex ? Text.substr(2) : Text;
  const std::string Allowed = IsHex ? "0123456789abcdefABCDEF" : "0123456789";
  // strtoull would skip leading white space and take a sign, so the digits are checked first.
  // After that the whole text is known to be a number, and no end pointer is needed.
  if (Digits.empty() || Digits.find_first_not_of(Allowed) != std::string::npos) {
    throw UsageError{"bad number '" + Text + "' for " + std::string(Option)};
  }
  // Cleared because strtoull leaves errno alone on success, and an old ERANGE would reject a good
  // number.
  errno = 0;
  const unsigned long long Value = std::strtoull(Digits.c_str(), nullptr, IsHex ? 16 : 10);
  if (errno == ERANGE || Value < Min || Value > Max) {
    throw UsageError{"number '" + Text + "' for " + std::string(Option) + " is out of range (" +
                     std::to_string(Min) + " to " + std::to_string(Max) + ")"};
  }
  return Value;
}

// Names match exactly, including case. The error message for --missing lists them by hand, so a
// new entry belongs there too.
const std::map<std::string, SimProtocol> ProtocolNames = {
    {"smm-base2", SimProtocol::SmmBase2},
    {"smm-access2", SimProtocol::SmmAccess2},
    {"power-button-dispatch", SimProtocol::PowerButtonDispatch},
    {"sx-dispatch", SimProtocol::SxDispatch},
    {"variable-arch", SimProtocol::VariableArch},
};

// Sorts the words into options and positional words, then checks combinations and event names once
// all have been seen. Help and Version end the parsing at once: later words are not looked at and
// Image stays empty, so the caller must test both flags before using the result. A mistake in an
// earlier word is still thrown first.
Options ParseArguments(int Argc, char **Argv, bool &Help, bool &Version) {
  Options Result;
  bool OptionsDone = false;
  std::vector<std::string> Positional;
  for (int I = 1; I < Argc; I++) {
    std::string Arg = Argv[I];
    // A lone "-", an empty word and whatever follows "--" are positional. Options may stand
    // before, between or after the positional words.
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
    // Only words with two dashes are split, and at the first '=': "--setup-byte=0x10" gives the
    // name "--setup-byte" and the text "0x10".
    if (auto Eq = Arg.find('='); Arg.rfind("--", 0) == 0 && Eq != std::string::npos) {
      Name = Arg.substr(0, Eq);
      Inline = Arg.substr(Eq + 1);
    }
    // Without an inline value this moves the loop's own index on, so the word is not parsed again
    // as an option. Each call takes another word, so an option must call it just once.
    auto Value = [&]() -> std::string {
      if (Inline) return *Inline;
      if (I + 1 >= Argc) throw UsageError{Name + " needs a value"};
      return Argv[++I];
    };
    // Options without a value call this before they take effect, so "--json=1" is an error rather
    // than being read as "--json".
    auto NoValue = [&] {
      if (Inline) throw UsageError{Name + " takes no value"};
    };
    if (Name == "--help" || Name == "-h") {
      NoValue();
      Help = true;
      return Result;
    } else if (Name == "--version") {
      NoValue();
      Version = true;
      return Result;
    } else if (Name == "--trace") {
      NoValue();
      Result.Trace = true;
    } else if (Name == "--json") {
      NoValue();
      Result.Json = true;
    } else if (Name == "--setup-byte") {
      // The upper limit of 0xFF makes the cast to UINT8 in main lossless.
      Result.SetupByte = ParseNumber(Name, Value(), 0, 0xFF);
    } else if (Name == "--setup-size") {
      // The largest size accepted is 1u << 24, or 16777216 bytes. A size of 0 is allowed and still
      // sets the variable, whereas --no-setup skips that call.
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
                         "sx-dispatch, variable-arch)"};
      }
      Result.Missing.push_back(It->second);
    } else if (Name == "--no-command-service") {
      NoValue();
      Result.NoCommandService = true;
    } else if (Name == "--fail-register") {
      // A repeated --fail-register replaces the earlier number, unlike --missing and
      // --fail-command, which append to a list.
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
  // Checked after the loop so that the order of the options does not matter.
  if (Result.NoSetup && (Result.SetupByte || Result.SetupSize)) {
    throw UsageError{"--no-setup cannot be combined with --setup-byte or --setup-size"};
  }
  if (Positional.empty()) {
    throw UsageError{"no IMAGE given"};
  }
  Result.Image = Positional[0];
  // Element 0 is the image, so events start at 1. They keep their order and repeats: "s3 s3"
  // queues two events.
  for (std::size_t I = 1; I < Positional.size(); I++) {
    const std::optional<SimEvent> Event = ParseSimEvent(Positional[I]);
    if (!Event) {
      throw UsageError{"unknown event '" + Positional[I] + "' (power-button, s3, s4, s5)"};
    }
    Result.Events.push_back(*Event);
  }
  return Result;
}

// The name of the first protocol the expression lacks, if one does.
std::optional<std::string> MissingName(const depex::Verdict &Verdict) {
  // An expression can fail without a missing protocol to blame; main then prints "depex is false",
  // or null in JSON.
  if (!Verdict.FirstMissing) return std::nullopt;
  return published::GuidName(*Verdict.FirstMissing);
}

// A path need not be UTF-8: bytes that are not become U+FFFD instead of
// stopping the output.
std::string Dump(const nlohmann::ordered_json &Document) {
  // The arguments ask for an indent of two spaces and leave non-ASCII text unescaped. The
  // library's default error handler would throw on invalid UTF-8.
  return Document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

int main(int Argc, char **Argv) {
  Options Opt;
  try {
    bool Help = false;
    bool Version = false;
    Opt = ParseArguments(Argc, Argv, Help, Version);
    if (Help) {
      std::cout << Usage;
      return 0;
    }
    if (Version) {
      std::cout << "smm-sim " << NOTIFIER_VERSION << "\n";
      return 0;
    }
  } catch (const UsageError &Error) {
    std::cerr << "smm-sim: " << Error.Message << "\n" << "Try 'smm-sim --help'.\n";
    return 2;
  }

  std::string Error;
  ModuleFile File;
  if (!ReadModuleFile(Opt.Image, File, Error)) {
    std::cerr << "smm-sim: " << Error << "\n";
    return 1;
  }
  // Only the part ReadModuleFile marked as the PE image goes to the loader: the PE32 section's
  // body for an FFS file, the whole file otherwise. Loading comes before the dependency check, so
  // an image that cannot be loaded gives status 1 even if its expression would have failed too.
  std::unique_ptr<PeImage> Image = PeImage::Load(
      std::span<const std::uint8_t>(File.Bytes.data() + File.PeOffset, File.PeSize), Error);
  if (Image == nullptr) {
    std::cerr << "smm-sim: " << Opt.Image << ": " << (File.IsFfs ? "PE32 section: " : "") << Error
              << "\n";
    return 1;
  }

  SimPlatform Platform;
  if (!Opt.NoSetup) {
    // The size is tested for presence, not for being nonzero, so an explicit 0 is not replaced by
    // the default.
    const std::size_t Size = Opt.SetupSize ? *Opt.SetupSize : SetupVariableBufferSize;
    Platform.SetSetupVariable(Size, static_cast<UINT8>(Opt.SetupByte.value_or(0)));
  }
  Platform.SetInSmm(!Opt.OutsideSmm);
  // Protocols are removed before the dependency expression is evaluated, so --missing can keep an
  // FFS module from being dispatched at all, not just make its own lookups fail.
  for (SimProtocol Protocol : Opt.Missing) Platform.Uninstall(Protocol);
  if (Opt.NoCommandService) Platform.ClearConfigurationTable();
  if (Opt.FailRegister) {
    Platform.FailCall(PlatformCall::Register, *Opt.FailRegister, EFI_OUT_OF_RESOURCES);
  }
  for (std::uint32_t Code : Opt.FailCommands) Platform.SetCommandStatus(Code, EFI_DEVICE_ERROR);
  // The 0 stands where --fail-register passes a call number from 1 to 4; this option is meant for
  // all OpenInterface calls, not one of them.
  if (Opt.FailOpen) Platform.FailCall(PlatformCall::OpenInterface, 0, EFI_NOT_READY);

  // The SMM core looks each GUID up in its own database, then in the boot
  // services' one.
  if (File.HasDepex) {
    // Reached only for an FFS file with an SMM dependency section. A bare PE image, or a file
    // without that section, goes straight to the run.
    const depex::Verdict Verdict = depex::Evaluate(File.Depex, [&](const EFI_GUID &Guid) {
      return Platform.HasProtocol(Guid, true) || Platform.HasProtocol(Guid, false);
    });
    if (!Verdict.Satisfied) {
      const std::optional<std::string> Needs = MissingName(Verdict);
      if (Opt.Json) {
        std::cout << Dump(NotDispatchedJson(Opt.Image, Needs)) << "\n";
      } else {
        std::cout << "not dispatched: " << (Needs ? "depex needs " + *Needs : "depex is false")
                  << "\n";
      }
      // Leaves before RunSimulation, so neither the entry point nor an event runs.
      return 3;
    }
  }

  // Has to come before the run, since the trace is recorded while the module makes its calls. The
  // same flag later decides whether the JSON gets a trace.
  Platform.SetTracing(Opt.Trace);
  // Image and Platform both live until main returns, so the entry point, the base address and the
  // trace stay valid through the printing.
  const RunRecord Run = RunSimulation(Platform, Image->EntryPoint(), Image->Base(), Opt.Events);
  if (Opt.Json) {
    std::cout << Dump(RunJson(Opt.Image, Run, Opt.Trace ? &Platform.Trace() : nullptr)) << "\n";
  } else {
    for (const std::string &Line : Run.Lines) std::cout << Line << "\n";
  }
  std::cout.flush();
  // Error statuses from the entry point or a handler do not change this 0; they appear only in the
  // output.
  return 0;
}
