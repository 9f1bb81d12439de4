/*
 * Runs one door session: prints the title, parses the command line, and then either shows help,
 * maintains indexes, or reads the parameter, area and door files, brings up the caller's line and
 * searches the areas for waiting mail. Each failure to open a needed file or to start the FOSSIL
 * prints a message and returns 1. The screen is placed only once it is known which line the caller
 * is on.
 */
#include "postscan/postscan.h"

#include <memory>

#include "console/caller_terminal.h"
#include "console/dual_console.h"
#include "fossil/line_name.h"
#include "postscan/banner.h"
#include "postscan/door_file.h"
#include "postscan/index_maintenance.h"
#include "postscan/run_options.h"
#include "postscan/waiting_mail_search.h"
#include "records/area_record.h"
#include "records/param_record.h"
#include "text/format.h"

namespace korvale {

namespace {

// The program-wide records of one run.
struct Postscan {
  RunOptions options;
  ExclusionTable exclusions;
  ParamRecord params;
  CallerInfo caller;
  CallerTerminal terminal;
};

// A caller on standard input and output shares the descriptors the screen would use.
CallerLine callerLineOf(const PortSettings& ports, int fossilPort) {
  // A negative port means there is no caller line.
  if (fossilPort < 0) return CallerLine::kNone;
  LineName line;
  // The port's line setting is parsed; only a stdio line shares the standard streams.
  const bool stdio = parseLineName(ports(fossilPort), &line) && line.kind == LineName::Kind::kStdio;
  return stdio ? CallerLine::kStandardStreams : CallerLine::kRemote;
}

}  // namespace

int runPostscan(const std::vector<std::string>& arguments, PostscanHost& host) {
  Postscan run;
  LocalConsole& screen = host.screen;

  screen.clear();
  screen.write(formatText("%s\r\n", kPostscanTitle));
  screen.write(formatText("%s\r\n", kPostscanCopyright));
  screen.write(formatText("Version %s\r\n\r\n", kPostscanVersion));
  screen.write("Use POSTSCAN ? for command line help\r\n");

  if (parseCommandLine(arguments, &run.options, &run.exclusions) == CommandLine::kShowHelp) {
    screen.placeScreen(CallerLine::kNone);
    screen.write(kHelpText);
    return 0;
  }
  // Index maintenance needs neither the parameter file nor the door file.
  if (run.options.compileIndexes || run.options.updateIndexes) {
    screen.placeScreen(CallerLine::kNone);
    return maintainIndexes(run.options, run.exclusions, host.files, screen);
  }

  if (!readParamFile(host.files, run.options.paramFileName, &run.params)) {
    screen.write(formatText("ERROR:  Unable to open %s\r\n", run.options.paramFileName.c_str()));
    return 1;
  }
  screen.write(formatText("Reading %s\r\n", run.options.paramFileName.c_str()));

  auto areaFile = host.files.open("MSGAREA.QOR", OpenMode::kUpdate);
  if (areaFile == nullptr) {
    screen.write("MSGAREA.QOR Not found!\r\n");
    return 1;
  }
  AreaFile areas(std::move(areaFile));

  const std::string doorFile = doorFileName(run.params.homePath);
  if (!readDoorFile(host.files, run.params.homePath, &run.caller, &run.terminal)) {
    screen.write(formatText("%s Not found!\r\n", doorFile.c_str()));
    return 1;
  }
  // Placed only here, because the door file is what gives the caller's port.
  screen.placeScreen(callerLineOf(host.ports, run.terminal.fossilPort));
  screen.write(formatText("Reading %s\r\n", doorFile.c_str()));

  // A local-only caller needs no FOSSIL; for a remote one, init must return the driver signature.
  if (!run.terminal.localOnly &&
      fossilInit(host.fossil, run.terminal.fossilPort) != kFossilSignature) {
    screen.write("FOSSIL not initialized!  Aborting...\r\n\r\n");
    return 1;
  }
  // Only a caller's search changes the terminal: the screen becomes the PC's, and the
  // keyboard is read key by key when the caller sits at it.
  screen.takeScreen();
  if (run.terminal.localOnly) screen.takeKeyboard(false);
  Console console{run.terminal, host.fossil, screen};
  showBanner(console);
  SearchContext search{run.options, run.exclusions, run.params, run.caller,
                       areas,       host.files,     console};
  if (searchWaitingMail(search) == SearchEnd::kAborted) return 0;  // the statistics stay
  // Closed here only after a completed search; an aborted search closes the console itself.
  consoleClose(console);

  host.files.remove(run.params.homePath + "KVSTATS.QOR");
  return 0;
}

}  // namespace korvale
