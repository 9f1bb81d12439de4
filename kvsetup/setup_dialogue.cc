#include "kvsetup/setup_dialogue.h"

#include <cstddef>
#include <string_view>

#include "kvsetup/address_parsing.h"
#include "kvsetup/line_editor.h"
#include "kvsetup/param_file_name.h"
#include "kvsetup/questions.h"
#include "records/param_record.h"
#include "text/format.h"
#include "text/text.h"

namespace korvale {

namespace {

constexpr size_t kOriginLength = 50;
constexpr size_t kSysopLength = 35;
constexpr size_t kAddressLength = 20;
constexpr size_t kBossLength = 11;

// The steps of the dialogue, each filling its fields of the record. Each returns false when
// the keyboard's input ended or the sysop left.

bool askSystemInformation(LocalConsole& console, ParamRecord* record) {
  console.write(
      "Please enter your system's name.  This will be used as the default\n"
      "* Origin: line should you not have a custom origin defined in a\n"
      "Group or Echo Mail message area.  This line cannot exceed 50 characters\n"
      "in length.\n\n* Origin: ");
  if (!readLine(console, &record->originLine, kOriginLength)) return false;

  console.write("\nNow enter your name (The Sysop): ");
  if (!readLine(console, &record->sysopName, kSysopLength)) return false;
  trimAndCapitalize(record->sysopName, true);

  console.write(
      "\nIf you have been given a network address, Please enter it here in\n"
      "the format Zone:Net/Node@Domain: ");
  std::string answer;
  if (!readLine(console, &answer, kAddressLength)) return false;
  const NetworkAddress address = parseNetworkAddress(answer);
  record->zone = address.zone;
  record->net = address.net;
  record->node = address.node;
  record->domain = address.domain;

  bool point = false;
  if (!askYesNo(console, "Are you operating as a Point? (y/N): ", false, &point, "\n\n")) {
    return false;
  }
  if (point) {
    console.write("Please enter your Boss node's Address in the form NET/NODE: ");
    if (!readLine(console, &answer, kBossLength)) return false;
    const BossAddress boss = parseBossAddress(answer);
    record->bossNet = boss.net;
    record->bossNode = boss.node;
  }
  return true;
}

bool askAccessLevels(LocalConsole& console, ParamRecord* record) {
  console.clear();
  console.write(
      "Now that we have Information about your system, we need to get\n"
      "some access level restrictions for selected commands in KORVALE.\n"
      "These access levels are a number between 0 and 256.  Selecting 0 will\n"
      "allow all users to use the command, while selecting 256 will not\n"
      "allow ANYONE (Including the Sysop) to use the command.  Default on\n"
      "these questions (Pressing return without entering an access level)\n"
      "will be 255.\n\n");
  const struct {
    std::string_view prompt;
    int16_t ParamRecord::*field;
  } levels[] = {
      {"Send netmail messages marked Kill/Sent: ", &ParamRecord::levelKillSent},
      {"Attach files to netmail messages: ", &ParamRecord::levelFileAttach},
      {"Read private messages: ", &ParamRecord::levelReadPrivate},
      {"Post in Read-Only area: ", &ParamRecord::levelPostReadOnly},
      {"Use message handling: ", &ParamRecord::levelMessageHandling},
      {"Read text file into a message: ", &ParamRecord::levelReadTextFile},
      {"See Kludge Lines: ", &ParamRecord::levelKludgeLines},
      {"See SEEN-BY: Lines: ", &ParamRecord::levelSeenBy},
      {"Send netmail messages marked as CRASH: ", &ParamRecord::levelCrash},
      {"Send netmail message to unlisted nodes: ", &ParamRecord::levelUnlistedNode},
  };
  for (const auto& level : levels) {
    if (!askLevel(console, level.prompt, &(record->*level.field))) return false;
  }

  if (!askLogLevel(console, "What level of logging would you like? (0 = no log, 5 = Detailed): ",
                   &record->logLevel)) {
    return false;
  }
  return askTimeout(console,
                    "If the user does not enter a keystroke in a certain amount of\n"
                    "time, Korvale will drop back to QOR, how long would you like\n"
                    "to wait before this time-out? (Minutes): ",
                    &record->inactivityMinutes);
}

bool askPaths(LocalConsole& console, ParamRecord* record) {
  console.clear();
  console.write(
      "Now I need some directory path information.  A path should end with\n"
      "the trailing backslash (\\) although one will be appended should you\n"
      "forget to do so.\n\n");
  return askPath(console, "Path where QOR resides: ", &record->homePath) &&
         askPath(console, "Path to the Nodelist files: ", &record->nodelistPath) &&
         askPath(console, "QOR's text path (Gfiles): ", &record->textPath);
}

bool askFileNames(LocalConsole& console, ParamRecord* record) {
  console.clear();
  console.write(
      "Now we need to set up file names to be used.  These should be \n"
      "complete file names including path.\n\n");
  if (!askFileName(console, "Log Name:\n", &record->logFile)) return false;
  console.write(
      "The following files are files to be displayed.  These file names\n"
      "Should NOT contain an extension.  The extension of .MSG or .CLR\n"
      "will be appended to these file names depending on the ANSI setting\n"
      "of the user.\n");
  return askFileName(console, "Enter New user file:\n", &record->newUserFile) &&
         askFileName(console, "Enter normal user welcome file:\n", &record->welcomeFile) &&
         askFileName(console, "Enter Log off file:\n", &record->logoffFile);
}

bool askOptions(LocalConsole& console, ParamRecord* record) {
  console.clear();
  console.write(
      "The following options are either on or off.  (or Yes or No as the\n"
      "case may be.\n\n");
  const struct {
    std::string_view question;
    bool yesByDefault;
    bool setOnYes;  // whether the bit stands for the answer Yes or for the answer No
    uint16_t flag;
  } options[] = {
      {"Do you want to leave the FOSSIL driver Hot on exit? (y/N) ", false, true,
       ParamRecord::kFlagFossilHot},
      {"Do you want to allow the use of handles? (Y/n) ", true, false, ParamRecord::kFlagNoHandles},
      {"Do you want to update POSTSCAN indexes? (Y/n) ", true, true,
       ParamRecord::kFlagUpdateIndexes},
      {"Do you want to run POSTSCAN at logon? (Y/n) ", true, true, ParamRecord::kFlagRunAtLogon},
      {"Do you want to show the nodelist Origin of EchoMail Messages? (Y/n) ", true, true,
       ParamRecord::kFlagShowNodelistOrigin},
  };
  record->optionFlags = 0;
  for (const auto& option : options) {
    bool yes = false;
    if (!askYesNo(console, option.question, option.yesByDefault, &yes)) return false;
    if (yes == option.setOnYes) record->optionFlags |= option.flag;
  }
  return true;
}

bool askGateway(LocalConsole& console, ParamRecord* record) {
  console.clear();
  bool enable = false;
  if (!askYesNo(console,
                "One of the newest features of Korvale, is the support for Internet\n"
                "network messages (also referred to as UUCP or usenet).  Do you wish\n"
                "to enable this option?  (You must have a gateway node number available\n"
                "to use this option)  :",
                true, &enable)) {
    return false;
  }
  if (!enable) return true;
  console.write("Enter the Gateway node number in the form ZONE:NET/NODE: ");
  std::string answer;
  if (!readLine(console, &answer, kAddressLength)) return false;
  const GatewayAddress gateway = parseGatewayAddress(answer, record->zone, record->net);
  record->gatewayZone = gateway.zone;
  record->gatewayNet = gateway.net;
  record->gatewayNode = gateway.node;
  return true;
}

void setFixedDefaults(ParamRecord* record) {
  record->quoteHeader = "** Quoting @F to @T";
  record->switchLetters.fill('N');
  record->reservedWord = 0;
}

// The dialogue ended before its last answer: the keyboard says why, and keeps saying it.
int endedEarly(LocalConsole& console) {
  if (console.readKey() == kLeaveKey) {
    // The sysop left in the middle of a line; the message stands on a line of its own.
    console.write("\nSetup abandoned; nothing written.\n");
  } else {
    console.write("Input ended before setup was complete; nothing written.\n");
  }
  return 1;
}

}  // namespace

int runKvsetup(const std::vector<std::string>& arguments, SetupHost& host) {
  LocalConsole& console = host.console;
  const std::string fileName = paramFileName(arguments);
  if (fileName.size() > kMaxParamFileName) {
    console.write(formatText("The parameter file name %s is too long (at most %zu characters).\n",
                             fileName.c_str(), kMaxParamFileName));
    return 1;
  }

  console.takeKeyboard(true);
  console.clear();
  console.write("Startup utility for KORVALE version 2.40\n\n");

  // The file can only be rebuilt, never edited; the old one goes as soon as the sysop agrees.
  // The new one is made as the old one was: its mode, owner and group, which the other users
  // of a shared board rely on.
  HostEntry old;
  if (host.files.open(fileName, OpenMode::kUpdate) != nullptr) {
    bool rebuild = false;
    if (!askYesNo(console,
                  formatText("%s already exists,  would you like to delete and rebuild it? (y/N) ",
                             fileName.c_str()),
                  false, &rebuild)) {
      return endedEarly(console);
    }
    if (!rebuild) return 0;
    host.files.remove(fileName, &old);
  }

  ParamRecord record;
  console.write(formatText("Creating KORVALE Parameter file %s\n\n", fileName.c_str()));
  console.write(
      "Please answer the following questions.  These questions will be\n"
      "the required information.  You may change any of your answers\n"
      "using the Korvale System configuration editor should you notice a \n"
      "mistake after entry.\n\n"
      "The first thing we're going to do is get some information about\n"
      "your system:\n\n");
  if (!askSystemInformation(console, &record) || !askAccessLevels(console, &record) ||
      !askPaths(console, &record) || !askFileNames(console, &record) ||
      !askOptions(console, &record) || !askGateway(console, &record)) {
    return endedEarly(console);
  }
  setFixedDefaults(&record);

  console.clear();
  console.write("Writing file to disk\n\n");
  switch (writeParamFile(host.files, fileName, record, &old)) {
    case ParamWrite::kWritten:
      console.write(formatText("%s file created!\n\n", fileName.c_str()));
      return 0;
    case ParamWrite::kCannotCreate:
      console.write(formatText("Could not open %s.  All setup is lost!\n\n", fileName.c_str()));
      return 1;
    case ParamWrite::kWriteFailed:
      break;
  }
  console.write(formatText("Could not write %s.  All setup is lost!\n\n", fileName.c_str()));
  return 1;
}

}  // namespace korvale
