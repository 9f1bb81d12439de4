/*
 * Clears both screens and writes the three name lines, changing colour before each part, with
 * "Version " and the number sharing one line, then a blank line.
 */
#include "postscan/banner.h"

namespace korvale {

void showBanner(Console& console) {
  consoleClear(console);
  consoleSetColour(console, 0, 0, 2, 0);
  consoleWriteLine(console, kPostscanTitle);
  consoleSetColour(console, 1, 0, 3, 0);
  consoleWriteLine(console, kPostscanCopyright);
  consoleSetColour(console, 0, 0, 6, 0);
  consoleWrite(console, "Version ");
  consoleSetColour(console, 1, 0, 3, 0);
  consoleWriteLine(console, kPostscanVersion);
  consoleWriteLine(console, "");
}

}  // namespace korvale
