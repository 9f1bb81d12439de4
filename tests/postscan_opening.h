#ifndef KORVALE_TESTS_POSTSCAN_OPENING_H_
#define KORVALE_TESTS_POSTSCAN_OPENING_H_

#include <string>

namespace korvale {

// The lines postscan shows first on every run, before it reads its command line.
inline const std::string kPostscanOpening =
    "POSTSCAN -- Mail Waiting utility for KORVALE\r\n"
    "Copyright (C) 2026 Korvale developers\r\n"
    "Version 3.30\r\n\r\n"
    "Use POSTSCAN ? for command line help\r\n";

}  // namespace korvale

#endif  // KORVALE_TESTS_POSTSCAN_OPENING_H_
