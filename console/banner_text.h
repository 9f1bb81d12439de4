#ifndef KORVALE_CONSOLE_BANNER_TEXT_H_
#define KORVALE_CONSOLE_BANNER_TEXT_H_

namespace korvale {

// The door's name lines, shown at start-up and in the caller's banner.
inline constexpr const char* kPostscanTitle = "POSTSCAN -- Mail Waiting utility for KORVALE";
inline constexpr const char* kPostscanCopyright = "Copyright (C) 2026 Korvale developers";
inline constexpr const char* kPostscanVersion = "3.30";

}  // namespace korvale

#endif  // KORVALE_CONSOLE_BANNER_TEXT_H_
