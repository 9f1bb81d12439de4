#ifndef KORVALE_TERMINAL_LOCAL_CONSOLE_POSIX_H_
#define KORVALE_TERMINAL_LOCAL_CONSOLE_POSIX_H_

#include <optional>
#include <string>

#include "terminal/code_page_437.h"
#include "terminal/key_decoder.h"
#include "terminal/local_console.h"
#include "terminal/screen_writer.h"

namespace korvale {

// The local console on two descriptors: the screen (usually standard output) and the
// keyboard (usually standard input); -1 for either makes it absent (a silent screen, a
// keyboard that never has a key). A console made without a screen descriptor holds its text
// until placeScreen names the screen. The screen's text goes out through one ScreenWriter.
//
// A screen that is a terminal shows the text attribute with ANSI SGR sequences and clears
// with ESC [ H ESC [ 2 J; once taken, its output post-processing is off, so that LF moves
// down without returning to the first column. A screen that is no terminal gets the texts'
// exact bytes; clear and setAttribute write nothing there.
//
// A keyboard that is a terminal is put in raw mode once taken (no echo, no line buffering,
// Ctrl-C arrives as 3, Ctrl-\ as 28; only the stop key still stops the run). Keys are decoded by KeyDecoder; on a terminal an ESC
// is lone when nothing follows it within kEscapeWaitMs. From a pipe or file every byte is a
// key and readKey gives -1 once the input has ended. A terminal keyboard in a UTF-8 locale
// gives each typed character that code page 437 has as its byte. keyWaiting never reads a
// terminal of which the program is in the background.
//
// The terminals' settings are put back when the console is destroyed, at exit(), on the
// signals that end the program and before a stop (see terminal_restore.h).
class PosixLocalConsole : public LocalConsole {
 public:
  static constexpr int kEscapeWaitMs = 100;

  // std::nullopt for screenFd: held until placeScreen.
  PosixLocalConsole(std::optional<int> screenFd, int keyboardFd);
  ~PosixLocalConsole() override;
  PosixLocalConsole(const PosixLocalConsole&) = delete;
  PosixLocalConsole& operator=(const PosixLocalConsole&) = delete;

  void takeScreen() override;
  void takeKeyboard(bool ctrlBackslashLeaves) override;
  void write(std::string_view text) override;
  void clear() override;
  void setAttribute(uint8_t attribute) override;
  bool keyWaiting() override;
  int readKey() override;
  void pause(unsigned seconds) override;
  // The screen is standard output, but for a remote caller on standard input and output
  // standard error (silent when that is the caller's line too); a mirror while a caller is
  // remote.
  void placeScreen(CallerLine caller) override;
  void refresh() override { screen_.refresh(); }

  bool screenIsTerminal() const { return screen_.isTerminal(); }
  bool keyboardIsTerminal() const { return keyboardIsTerminal_; }

 private:
  // Reads what the keyboard has, waiting up to timeoutMs (-1: until something comes) for
  // the first byte. False when nothing came in time.
  bool readKeyboard(int timeoutMs);
  // Resolves a sequence the terminal has left unfinished for longer than kEscapeWaitMs.
  void settleTerminalSequence();
  // True when the keyboard is the program's controlling terminal and another process group
  // has it.
  bool keyboardInBackground() const;

  ScreenWriter screen_;
  int keyboardFd_;
  bool keyboardIsTerminal_ = false;
  bool keyboardUtf8_ = false;
  bool keyboardEnded_ = false;
  bool leaveOnCtrlBackslash_ = false;
  bool left_ = false;  // the sysop typed Ctrl-\ to leave
  Utf8KeyReader utf8Keys_;
  KeyDecoder decoder_;
};

// The PC text attribute as an ANSI SGR sequence: "ESC [ 0 [;5] [;1] ;3f ;4b m".
std::string sgrForAttribute(uint8_t attribute);

}  // namespace korvale

#endif  // KORVALE_TERMINAL_LOCAL_CONSOLE_POSIX_H_
