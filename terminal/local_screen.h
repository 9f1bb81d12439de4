#ifndef KORVALE_TERMINAL_LOCAL_SCREEN_H_
#define KORVALE_TERMINAL_LOCAL_SCREEN_H_

namespace korvale {

// The descriptor of the local screen when the caller is on standard input and output:
// standard error, or -1 (silent) when standard error is the very terminal, socket or pipe
// of standard output (or is closed).
int screenBesideStdioLine();

}  // namespace korvale

#endif  // KORVALE_TERMINAL_LOCAL_SCREEN_H_
