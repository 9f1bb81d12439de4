/*
 * Tests KeyDecoder on byte strings, checking the key codes it produces, including how a partial
 * escape sequence is held and then either finished or replayed. decodeAll pushes every byte and
 * then calls finish, so in the table a trailing ESC or an unfinished sequence always ends up as
 * plain keys. The remaining tests feed bytes one at a time to check the state kept between pushes:
 * midSequence, the key queue, and afterCr_.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvale {
namespace {

std::vector<int> decodeAll(const std::string& bytes) {
  KeyDecoder decoder;
  for (char c : bytes) decoder.push(static_cast<uint8_t>(c));
  // Without finish, a trailing ESC or partial sequence would stay in sequence_ and hasKey would
  // report nothing for it.
  decoder.finish();
  std::vector<int> keys;
  while (decoder.hasKey()) keys.push_back(decoder.takeKey());
  return keys;
}

TEST(KeyDecoderTest, TranslatesLikeAPcKeyboard) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> keys;
  };
  // Each case pairs input bytes with the exact key list; an extended key appears as 0 followed by
  // its scan code.
  const Case cases[] = {
      {"plain", "aZ 9", {'a', 'Z', ' ', '9'}},
      {"control keys pass", std::string("\x03\x08\x09", 3), {3, 8, 9}},
      {"CR", "\r", {13}},
      {"LF", "\n", {13}},
      {"CR LF is one Enter", "a\r\nb", {'a', 13, 'b'}},
      {"LF CR is two", "\n\r", {13, 13}},
      {"CR LF LF", "\r\n\n", {13, 13}},
      {"CR CR LF", "\r\r\n", {13, 13}},
      {"LF after a key after CR", "\rx\n", {13, 'x', 13}},
      {"DEL is Backspace", "\x7f", {8}},
      {"NUL is Ctrl-@", std::string("\0", 1), {0, 3}},
      {"up", "\x1b[A", {0, 72}},
      {"down", "\x1b[B", {0, 80}},
      {"right", "\x1b[C", {0, 77}},
      {"left", "\x1b[D", {0, 75}},
      {"application up", "\x1bOA", {0, 72}},
      {"application down", "\x1bOB", {0, 80}},
      {"application right", "\x1bOC", {0, 77}},
      {"application left", "\x1bOD", {0, 75}},
      {"home", "\x1b[H", {0, 71}},
      {"end", "\x1b[F", {0, 79}},
      {"application home", "\x1bOH", {0, 71}},
      {"application end", "\x1bOF", {0, 79}},
      {"home tilde", "\x1b[1~", {0, 71}},
      {"insert", "\x1b[2~", {0, 82}},
      {"delete", "\x1b[3~", {0, 83}},
      {"end tilde", "\x1b[4~", {0, 79}},
      {"page up", "\x1b[5~", {0, 73}},
      {"page down", "\x1b[6~", {0, 81}},
      {"rxvt home", "\x1b[7~", {0, 71}},
      {"rxvt end", "\x1b[8~", {0, 79}},
      {"F1", "\x1bOP", {0, 59}},
      {"F2", "\x1bOQ", {0, 60}},
      {"F3", "\x1bOR", {0, 61}},
      {"F4", "\x1bOS", {0, 62}},
      {"F1 tilde", "\x1b[11~", {0, 59}},
      {"F4 tilde", "\x1b[14~", {0, 62}},
      {"F5", "\x1b[15~", {0, 63}},
      {"F6", "\x1b[17~", {0, 64}},
      {"F7", "\x1b[18~", {0, 65}},
      {"F8", "\x1b[19~", {0, 66}},
      {"F9", "\x1b[20~", {0, 67}},
      {"F10", "\x1b[21~", {0, 68}},
      {"Linux console F1", "\x1b[[A", {0, 59}},
      {"Linux console F5", "\x1b[[E", {0, 63}},
      {"modified cursor key", "\x1b[1;5A", {0, 72}},
      {"keypad Enter", "\x1bOM", {13}},
      {"keypad digit", "\x1bOq", {'1'}},
      {"keys run together", "\x1b[Ax\x1b[6~\r", {0, 72, 'x', 0, 81, 13}},
      {"lone ESC at the end", "\x1b", {27}},
      {"ESC then a letter", "\x1bx", {27, 'x'}},
      {"ESC ESC", "\x1b\x1b", {27, 27}},
      {"ESC then a sequence", "\x1b\x1b[A", {27, 0, 72}},
      {"ESC then CR LF", "\x1b\r\n", {27, 13}},
      {"ESC [ at the end", "\x1b[", {27, '['}},
      {"ESC [ then CR", "\x1b[\r", {27, '[', 13}},
      {"ESC [ digits broken off", "\x1b[12\r", {27, '[', '1', '2', 13}},
      {"ESC O broken off", "\x1bO\x7f", {27, 'O', 8}},
      {"ESC [ [ broken off", "\x1b[[x", {27, '[', '[', 'x'}},
      {"ESC [ DEL", "\x1b[\x7f", {27, '[', 8}},
      {"unknown key gives nothing", "\x1b[Za", {'a'}},
      {"F11 gives nothing", "\x1b[23~a", {'a'}},
      {"tilde without a number", "\x1b[~a", {'a'}},
      {"private sequence gives nothing", "\x1b[?1;2ca", {'a'}},
      {"overlong sequence is no key", "\x1b[" + std::string(40, '1') + "~",
       [] {
         std::vector<int> k{27, '['};
         for (int i = 0; i < 40; ++i) k.push_back('1');
         k.push_back('~');
         return k;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeAll(c.bytes), c.keys);
  }
}

TEST(KeyDecoderTest, WaitsForTheRestOfASequence) {
  KeyDecoder decoder;
  decoder.push(0x1B);
  EXPECT_TRUE(decoder.midSequence());
  EXPECT_FALSE(decoder.hasKey());
  decoder.push('[');
  decoder.push('5');
  EXPECT_FALSE(decoder.hasKey());
  // The key appears only once the final '~' arrives; before that, midSequence stays true.
  decoder.push('~');
  EXPECT_FALSE(decoder.midSequence());
  EXPECT_EQ(decoder.takeKey(), 0);
  EXPECT_EQ(decoder.takeKey(), 73);
  EXPECT_EQ(decoder.takeKey(), -1);
}

TEST(KeyDecoderTest, FinishMakesAWaitingEscLone) {
  KeyDecoder decoder;
  decoder.push(0x1B);
  decoder.finish();
  EXPECT_FALSE(decoder.midSequence());
  EXPECT_EQ(decoder.takeKey(), 27);
  // finish has emptied sequence_, so '[' starts no sequence and both bytes are plain keys.
  decoder.push('[');  // after the pause, a plain key
  decoder.push('A');
  EXPECT_EQ(decoder.takeKey(), '[');
  EXPECT_EQ(decoder.takeKey(), 'A');
}

TEST(KeyDecoderTest, LfAfterCrIsDroppedAcrossReads) {
  KeyDecoder decoder;
  decoder.push('\r');
  EXPECT_EQ(decoder.takeKey(), 13);
  // afterCr_ survives between pushes, so an LF in a later read is still dropped after CR.
  decoder.push('\n');
  EXPECT_FALSE(decoder.hasKey());
  // This LF follows an LF, not a CR, so it gives Enter.
  decoder.push('\n');
  EXPECT_EQ(decoder.takeKey(), 13);
}

}  // namespace
}  // namespace korvale
