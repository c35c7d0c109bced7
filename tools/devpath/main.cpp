// devpath: device paths, load options and boot entries on the command line,
// through the device path library.
#include <iostream>

#include "tools/devpath/commands.h"

#ifndef NOTIFIER_VERSION
// Used only when the build defines no version of its own; --version prints it.
#define NOTIFIER_VERSION "0.0.0"
#endif

namespace {

using namespace devpath_tool;

// Goes to standard output when help is asked for and to standard error when no command is given.
// It repeats the names in Commands by hand, so a command added or renamed there has to be changed
// here as well.
const char Usage[] =
    "usage: devpath COMMAND [ARGS]\n"
    "\n"
    "Binary device paths to text and back, in the UEFI text device path form;\n"
    "load options; a machine's boot entries.\n"
    "\n"
    "commands (devpath COMMAND --help tells more):\n"
    "  to-text [--display-only] [--shortcuts] HEX\n"
    "      print the text of a whole device path (it must end with an end-of-path node)\n"
    "  node-to-text [--display-only] [--shortcuts] HEX\n"
    "      print the text of one node (bytes after its Length are ignored)\n"
    "  from-text [--strict] TEXT\n"
    "      print the binary path for TEXT as hex (upper-case, ending with 7FFF0400)\n"
    "  node-from-text [--strict] TEXT\n"
    "      print the one node that TEXT names, as hex\n"
    "  load-option [--efivarfs | --raw] [--json] FILE\n"
    "      decode an EFI_LOAD_OPTION: description, attributes, path text (with\n"
    "      shortcuts) and optional data; the 4-byte attribute prefix that efivarfs\n"
    "      puts before a variable's data is detected, or forced with --efivarfs\n"
    "      (prefix present) or --raw (no prefix); FILE - reads standard input\n"
    "  boot-entries [DIR]\n"
    "      the same for every Boot#### variable in DIR (default\n"
    "      /sys/firmware/efi/efivars), each after a Boot#### line, in BootOrder\n"
    "      order when BootOrder exists, the entries it does not name after them\n"
    "  make-load-option --description TEXT [--attributes N]\n"
    "                   [--args TEXT | --optional-data HEX] PATHTEXT...\n"
    "      write an EFI_LOAD_OPTION with one device path for each PATHTEXT to\n"
    "      standard output (attributes default to 1, active)\n"
    "  boot list [--json] [--all]\n"
    "  boot add --description TEXT [--args TEXT | --optional-data HEX] [--inactive]\n"
    "           [--first] [--number XXXX] PATHTEXT...\n"
    "  boot set XXXX [--description TEXT] [--path PATHTEXT]... [--args TEXT |\n"
    "           --optional-data HEX | --no-optional-data] [--active | --inactive]\n"
    "  boot remove XXXX | order XXXX[,XXXX...] | next XXXX|--clear | timeout SECONDS|--clear\n"
    "      show and change the machine's boot entries (devpath boot --help); the\n"
    "      folder is --efivars DIR, else $EFIVARFS_PATH, else /sys/firmware/efi/efivars;\n"
    "      the commands that write take --dry-run\n"
    "\n"
    "HEX is the bytes as hex digits, either case, white space ignored; TEXT is\n"
    "UTF-8. An argument of - is read from standard input.\n"
    "\n"
    "--display-only  use the shorter display forms where a node kind has one\n"
    "--shortcuts     use the short forms of well-known vendor nodes (VenVt100(), ...)\n"
    "--strict        refuse path text that the lenient reading would turn into zeros,\n"
    "                drop or read as a file path\n"
    "--version       print the version\n"
    "\n"
    "exit status: 0 success, 1 bad input, 2 usage error\n";

// Ties each command word to its function. The function gets the arguments that follow the command
// word, and the value it returns becomes the exit status of the process. The names are all
// different, so the order of the rows does not matter.
const struct {
  const char *Name;
  int (*Run)(const Words &Args);
} Commands[] = {
    {"to-text", ToTextCommand},
    {"node-to-text", NodeToTextCommand},
    {"from-text", FromTextCommand},
    {"node-from-text", NodeFromTextCommand},
    {"load-option", LoadOptionCommand},
    {"boot-entries", BootEntriesCommand},
    {"make-load-option", MakeLoadOptionCommand},
    {"boot", BootCommand},
};

// Compares whole names, case included. No return follows the last call because Fail does not come
// back; main catches the Failure and turns it into the message and the exit status.
int Dispatch(const std::string &Command, const Words &Args) {
  for (const auto &C : Commands) {
    if (Command == C.Name) return C.Run(Args);
  }
  Fail(ExitUsage, "unknown command " + Command + " (see devpath --help)");
}

}  // namespace

int main(int Argc, char **Argv) {
  Words Args(Argv + 1, Argv + Argc);
  // A missing command is an error, so the usage goes to standard error and a script that reads
  // standard output gets nothing. Help that was asked for, below, goes to standard output with
  // status 0.
  if (Args.empty()) {
    std::cerr << "devpath: missing command\n" << Usage;
    return ExitUsage;
  }
  // These words count only in first place: devpath boot --help runs BootCommand with --help still
  // among its arguments.
  if (Args[0] == "--help" || Args[0] == "-h" || Args[0] == "help") {
    std::cout << Usage;
    return 0;
  }
  if (Args[0] == "--version") {
    std::cout << "devpath " << NOTIFIER_VERSION << '\n';
    return 0;
  }
  // A copy, because the erase below moves the remaining arguments down over Args[0].
  const std::string Command = Args[0];
  Args.erase(Args.begin());
  try {
    return Dispatch(Command, Args);
  } catch (const Failure &F) {
    // Flushing first keeps output already printed ahead of the message when both streams end in
    // the same place.
    std::cout.flush();
    std::cerr << "devpath: " << F.Message << '\n';
    // Only a wrong command line gets the pointer to the help; for bad input the message stands
    // alone.
    if (F.Status == ExitUsage) {
      std::cerr << "usage: see devpath --help\n";
    }
    // The failure carries its own status, so commands choose between 1 and 2 where they find the
    // fault.
    return F.Status;
  } catch (const std::exception &E) {
    // Other standard exceptions, such as std::bad_alloc, are reported in the same form but carry
    // no status, so they count as bad input.
    std::cout.flush();
    std::cerr << "devpath: " << E.what() << '\n';
    return ExitBadInput;
  }
}
