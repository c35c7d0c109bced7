// devpath boot SUBCOMMAND: the table of sub-commands, their options and help.
#include <iostream>

#include "tools/devpath/commands.h"

namespace devpath_tool {

// Dispatches the words after devpath boot to one of seven functions, through a table that ties
// each name to a function, option rules and a help text. BootCommand answers the general help
// itself, then finds the row whose name equals the first word, parses the remaining words by that
// row's options, and either prints the row's help or returns what the function returns. The table
// is constant, so it carries no state between calls. The functions are declared outside the
// unnamed namespace because inside it the same names would mean separate, file-local functions.
int BootListCommand(const Arguments &Parsed);
int BootAddCommand(const Arguments &Parsed);
int BootSetCommand(const Arguments &Parsed);
int BootRemoveCommand(const Arguments &Parsed);
int BootOrderCommand(const Arguments &Parsed);
int BootNextCommand(const Arguments &Parsed);
int BootTimeoutCommand(const Arguments &Parsed);

namespace {

// Kept apart from the table because every row accepts --efivars. BootCommand appends this to the
// help of the chosen row, so a row's own Help leaves the option's description out.
const char FolderHelp[] =
    "  --efivars DIR  the variables folder (else $EFIVARFS_PATH, else\n"
    "                 /sys/firmware/efi/efivars)\n";
// Appended after the folder help for each row except list, the one row whose Options lack
// --dry-run.
const char DryRunHelp[] =
    "  --dry-run      print each variable that would be written (\"write NAME HEX\",\n"
    "                 the attribute word first) or removed (\"remove NAME\"), in\n"
    "                 order, and write nothing\n";

// Options and Help are written separately and nothing here checks one against the other, so a new
// option has to be added to both, and to BootHelp when its synopsis belongs there.
struct SubCommand {
  const char *Name;
  int (*Run)(const Arguments &Parsed);
  // In the table's rules the flag is true for an option followed by a value, such as --efivars
  // DIR, and false for a bare switch, such as --json.
  std::vector<OptionRule> Options;
  const char *Help;
};

// The option vectors are filled during start-up, so BootCommand must not be called from another
// static object's constructor, which may run earlier. The rows do not express exclusions or
// repeats: that --args and --optional-data are alternatives, or that --path may recur, appears
// here only in the help texts.
const SubCommand SubCommands[] = {
    {"list", BootListCommand, {{"--efivars", true}, {"--json", false}, {"--all", false}},
     "usage: devpath boot list [--json] [--all] [--efivars DIR]\n"
     "\n"
     "BootCurrent, BootNext, Timeout and BootOrder, then every Boot#### entry, in\n"
     "BootOrder's order and then the ones it does not name: active mark (*),\n"
     "description, attributes, each device path of the entry as text, the optional\n"
     "data as hex and, when it is ASCII or UCS-2 text, as text. Warnings go to\n"
     "standard error; the status is 1 when an entry does not decode.\n"
     "\n"
     "  --json         one JSON document: BootCurrent, BootNext, Timeout, BootOrder,\n"
     "                 entries [{variable, number, attributes, active, description,\n"
     "                 paths, optional_data, optional_data_text, error}]\n"
     "  --all          add Driver####, SysPrep#### and PlatformRecovery####\n"},
    {"add", BootAddCommand,
     {{"--efivars", true}, {"--dry-run", false}, {"--description", true}, {"--args", true},
      {"--optional-data", true}, {"--inactive", false}, {"--first", false}, {"--number", true}},
     "usage: devpath boot add --description TEXT [--args TEXT | --optional-data HEX]\n"
     "                        [--inactive] [--first] [--number XXXX] PATHTEXT...\n"
     "\n"
     "Write a new Boot#### entry whose FilePathList holds one device path for each\n"
     "PATHTEXT (read strictly), and put it last in BootOrder; print its number.\n"
     "\n"
     "  --description TEXT   the entry's description\n"
     "  --args TEXT          optional data: TEXT as UCS-2 with its terminating NUL\n"
     "  --optional-data HEX  optional data: these bytes\n"
     "  --inactive           clear the active attribute\n"
     "  --first              put the entry first in BootOrder\n"
     "  --number XXXX        the entry's number (default: the lowest free one)\n"},
    {"set", BootSetCommand,
     {{"--efivars", true}, {"--dry-run", false}, {"--description", true}, {"--path", true},
      {"--args", true}, {"--optional-data", true}, {"--no-optional-data", false},
      {"--active", false}, {"--inactive", false}},
     "usage: devpath boot set XXXX [--description TEXT] [--path PATHTEXT]...\n"
     "                        [--args TEXT | --optional-data HEX | --no-optional-data]\n"
     "                        [--active | --inactive]\n"
     "\n"
     "Change only what is named in entry BootXXXX.\n"
     "\n"
     "  --description TEXT   a new description\n"
     "  --path PATHTEXT      the device paths, one --path each (read strictly)\n"
     "  --args TEXT          optional data: TEXT as UCS-2 with its terminating NUL\n"
     "  --optional-data HEX  optional data: these bytes\n"
     "  --no-optional-data   no optional data\n"
     "  --active, --inactive set or clear the active attribute\n"},
    {"remove", BootRemoveCommand, {{"--efivars", true}, {"--dry-run", false}},
     "usage: devpath boot remove XXXX\n"
     "\n"
     "Take XXXX out of BootOrder (and remove BootNext when it names XXXX), then\n"
     "remove BootXXXX.\n"},
    {"order", BootOrderCommand, {{"--efivars", true}, {"--dry-run", false}},
     "usage: devpath boot order XXXX[,XXXX...]\n"
     "\n"
     "Set BootOrder; every entry named must exist, once.\n"},
    {"next", BootNextCommand, {{"--efivars", true}, {"--dry-run", false}, {"--clear", false}},
     "usage: devpath boot next XXXX | --clear\n"
     "\n"
     "Set BootNext, the entry the firmware boots once, at the next boot; or remove it.\n"},
    {"timeout", BootTimeoutCommand, {{"--efivars", true}, {"--dry-run", false}, {"--clear", false}},
     "usage: devpath boot timeout SECONDS | --clear\n"
     "\n"
     "Set Timeout, the seconds the boot menu waits (0 to 65535; 65535 waits for a\n"
     "key); or remove it.\n"},
};

// Repeats each row's synopsis by hand, so a change to a row's usage has to be made here as well.
const char BootHelp[] =
    "usage: devpath boot SUBCOMMAND [OPTIONS]\n"
    "\n"
    "Read and change a machine's boot entries and boot manager variables.\n"
    "\n"
    "sub-commands (devpath boot SUBCOMMAND --help tells more):\n"
    "  list [--json] [--all]\n"
    "  add --description TEXT [--args TEXT | --optional-data HEX] [--inactive]\n"
    "      [--first] [--number XXXX] PATHTEXT...\n"
    "  set XXXX [--description TEXT] [--path PATHTEXT]... [--args TEXT |\n"
    "      --optional-data HEX | --no-optional-data] [--active | --inactive]\n"
    "  remove XXXX\n"
    "  order XXXX[,XXXX...]\n"
    "  next XXXX | --clear\n"
    "  timeout SECONDS | --clear\n"
    "\n"
    "Entry numbers are four hex digits, either case. Every sub-command takes\n"
    "--efivars DIR; every one that writes takes --dry-run.\n";

}  // namespace

// Args starts at the sub-command's name. For "remove 0003 --dry-run" the loop passes list, add and
// set, stops at remove, and hands 0003 and --dry-run to the parser.
int BootCommand(const Words &Args) {
  if (Args.empty()) {
    // Fail must not return: the next statement reads Args[0], which an empty list does not have.
    Fail(ExitUsage, "missing boot sub-command (see devpath boot --help)");
  }
  if (Args[0] == "--help" || Args[0] == "-h") {
    std::cout << BootHelp;
    return 0;
  }
  for (const SubCommand &Sub : SubCommands) {
    // The whole word has to match, case included, so a shortened name falls through to the error
    // at the end.
    if (Args[0] != Sub.Name) continue;
    // Parsing comes before the help test because --help is looked up in the parsed result. No row
    // lists --help, so the test relies on Arguments accepting it unaided.
    const Arguments Parsed(Words(Args.begin() + 1, Args.end()), Sub.Options);
    if (Parsed.Has("--help")) {
      std::cout << Sub.Help << '\n' << FolderHelp;
      // A further row without a --dry-run rule would have to be excluded here too.
      if (Sub.Run != BootListCommand) std::cout << DryRunHelp;
      return 0;
    }
    return Sub.Run(Parsed);
  }
  // Reached only when no row matched; with no return statement after it, this too depends on Fail
  // not coming back.
  Fail(ExitUsage, "unknown boot sub-command " + Args[0] + " (see devpath boot --help)");
}

}  // namespace devpath_tool
