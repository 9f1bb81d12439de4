#ifndef KORVALE_HOST_LOCAL_SCREEN_H_
#define KORVALE_HOST_LOCAL_SCREEN_H_

namespace korvale {

// The descriptor of the door's local screen, chosen once at start: standard output; but
// when some KORVALE_PORT<n> of the environment is "stdio", so that a caller may be on
// standard input and output, standard error, or -1 (silent) when standard error is the very
// terminal, socket or pipe of standard output (or is closed).
int localScreenDescriptor(const char* const* environment);

}  // namespace korvale

#endif  // KORVALE_HOST_LOCAL_SCREEN_H_
