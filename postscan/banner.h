#ifndef KORVALE_POSTSCAN_BANNER_H_
#define KORVALE_POSTSCAN_BANNER_H_

#include "console/dual_console.h"

namespace korvale {

// The door's name lines, shown at start-up and in the caller's banner.
inline constexpr const char* kPostscanTitle = "POSTSCAN -- Mail Waiting utility for KORVALE";
inline constexpr const char* kPostscanCopyright = "Copyright (C) 2026 Korvale developers";
inline constexpr const char* kPostscanVersion = "3.30";

// The screen shown when the caller is connected: both screens cleared, then the name lines
// in colour.
void showBanner(Console& console);

}  // namespace korvale

#endif  // KORVALE_POSTSCAN_BANNER_H_
