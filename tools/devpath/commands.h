// The devpath commands, one family a file. Each takes the words after its
// name, prints its result and returns the exit status, or throws Failure.
#pragma once

#include <string>
#include <vector>

#include "tools/devpath/tool_support.h"

namespace devpath_tool {

using Words = std::vector<std::string>;

// conversions.cpp
int ToTextCommand(const Words &Args);
int NodeToTextCommand(const Words &Args);
int FromTextCommand(const Words &Args);
int NodeFromTextCommand(const Words &Args);
// load_option_commands.cpp
int LoadOptionCommand(const Words &Args);
int MakeLoadOptionCommand(const Words &Args);
// boot_entries.cpp
int BootEntriesCommand(const Words &Args);
// boot_command.cpp: boot list, add, set, remove, order, next, timeout
int BootCommand(const Words &Args);

// Prints Help when Args asks for it; true when it did.
bool PrintHelp(const Words &Args, const char *Help);
// The text of an operand ("-" reads standard input): valid UTF-8 without NUL
// characters, else bad input.
std::string CheckedText(const std::string &Argument);
// The optional data that --args (UCS-2 with its NUL) or --optional-data (hex)
// give, empty when neither is given; both are a usage failure.
ByteVector OptionalDataArgument(const Arguments &Parsed);
// A --description value, which must be valid UTF-8.
std::string DescriptionArgument(const std::string &Text);

}  // namespace devpath_tool
