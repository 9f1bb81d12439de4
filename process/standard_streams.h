#ifndef KORVALE_PROCESS_STANDARD_STREAMS_H_
#define KORVALE_PROCESS_STANDARD_STREAMS_H_

namespace korvale {

// Opens each closed one of standard input, output and error on /dev/null, so that no file
// the program opens later takes its descriptor and gets the screen's text. Called first
// thing in main.
void openClosedStandardStreams();

}  // namespace korvale

#endif  // KORVALE_PROCESS_STANDARD_STREAMS_H_
