/*
 * Holds the help text, the table of areas excluded with -X, and the parser that reads option
 * letters and their values into RunOptions and that table.
 */
#include "postscan/run_options.h"

#include <string_view>

#include "text/text.h"

namespace korvale {

const char* const kHelpText =
    "\r\n ?  This screen\r\n"
    "-A  Alternate PRM file (Default is KORVALE.PRM)\r\n"
    "-C  Compile message indexes\r\n"
    "-D  Disable Real Time message checking\r\n"
    "-F  File name to use for echo area updates\r\n"
    "-N  Do not overwrite area names during message search\r\n"
    "-R  Include received messages in listings\r\n"
    "-U  Update message indexes\r\n"
    "-X  Exclude area number\r\n"
    "\r\n";

void ExclusionTable::mark(long areaNumber) {
  // Zero, negatives and numbers from 1000 up fall outside the table and are dropped.
  if (areaNumber >= 1 && areaNumber < size()) entries_[static_cast<size_t>(areaNumber)] = 1;
}

bool ExclusionTable::isExcluded(size_t areaNumber) const {
  return areaNumber < entries_.size() && entries_[areaNumber] == 1;
}

CommandLine parseCommandLine(std::span<const std::string> arguments, RunOptions* options,
                             ExclusionTable* exclusions) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Only the first character is checked, so "?x" also asks for help.
    if (!argument.empty() && argument[0] == '?') return CommandLine::kShowHelp;
    // Arguments of one character, or not starting with a dash such as /R, are skipped.
    if (argument.size() < 2 || argument[0] != '-') continue;
    const char letter = upperAscii(argument[1]);
    // Other letters, such as -Q, are ignored.
    if (std::string_view("RAFDNCUX").find(letter) == std::string_view::npos) continue;

    // The value of -A, -F and -X: the rest of the argument, or the whole next one.
    auto value = [&]() -> std::string {
      if (argument.size() > 2) return argument.substr(2);
      // Taking the next argument advances i, so it is used whole as the value and never read as an
      // option; at the end of the list the value is empty.
      return i + 1 < arguments.size() ? arguments[++i] : std::string();
    };
    switch (letter) {
      case 'R':
        options->includeReceived = true;
        break;
      case 'A':
        options->paramFileName = value();
        break;
      case 'F':
        options->echoFileName = value();
        break;
      case 'D':
        options->noDirectScan = true;
        break;
      case 'N':
        options->keepAreaLines = true;
        break;
      case 'C':
        options->compileIndexes = true;
        break;
      case 'U':
        options->updateIndexes = true;
        break;
      case 'X':
        exclusions->mark(parseDecimal(value()));
        break;
    }
  }
  return CommandLine::kRun;
}

}  // namespace korvale
