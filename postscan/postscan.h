#ifndef KORVALE_POSTSCAN_POSTSCAN_H_
#define KORVALE_POSTSCAN_POSTSCAN_H_

#include <string>
#include <vector>

#include "console/fossil.h"
#include "dos/dos_files.h"
#include "fossil/line_name.h"
#include "terminal/local_console.h"

namespace korvale {

// What the door needs of the machine it runs on.
struct PostscanHost {
  DosFiles& files;
  LocalConsole& screen;     // the local screen and keyboard
  FossilInterrupt& fossil;  // the FOSSIL driver of the caller's line
  PortSettings ports;       // the lines of the driver's ports, as the driver was given them
};

// The whole run of POSTSCAN with the arguments after the program name; returns the exit
// code.
int runPostscan(const std::vector<std::string>& arguments, PostscanHost& host);

}  // namespace korvale

#endif  // KORVALE_POSTSCAN_POSTSCAN_H_
