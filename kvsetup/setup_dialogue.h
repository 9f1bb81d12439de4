#ifndef KORVALE_KVSETUP_SETUP_DIALOGUE_H_
#define KORVALE_KVSETUP_SETUP_DIALOGUE_H_

#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "terminal/local_console.h"

namespace korvale {

// What setup needs of the machine it runs on.
struct SetupHost {
  DosFiles& files;
  LocalConsole& console;  // standard output and the keyboard
};

// The whole run of KVSETUP with the arguments after the program name: the questions, then
// the parameter file written whole. Returns the exit code: 0 when the file was written or
// the sysop chose to keep an existing one; 1 when the file name is too long, the keyboard's
// input ended or the sysop left (Ctrl-\ at a terminal) before the last answer (nothing is
// written), or the file could not be created or written.
int runKvsetup(const std::vector<std::string>& arguments, SetupHost& host);

}  // namespace korvale

#endif  // KORVALE_KVSETUP_SETUP_DIALOGUE_H_
