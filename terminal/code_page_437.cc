/*
 * Converts between code page 437 bytes and UTF-8 at the terminal edge. kUpperHalf gives the
 * character of each byte 80h..FFh; bytes below 80h map to themselves. cp437ToUtf8 encodes through
 * the table for output. Utf8KeyReader decodes keyboard UTF-8 one byte at a time and maps each
 * finished character back through cp437FromCharacter, so a character outside the table yields -1.
 * localeIsUtf8 checks the environment's codeset without touching the program's locale.
 */
#include "terminal/code_page_437.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace korvale {

namespace {

// The characters of bytes 80h-FFh.
constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88h
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98h
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8h
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8h
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8h
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8h
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0h
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8h
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0h
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8h
};

int cp437FromCharacter(char32_t character) {
  if (character < 0x80) return static_cast<int>(character);
  // The search is linear over the 128 entries, and the first match wins.
  for (int i = 0; i < 128; ++i) {
    if (kUpperHalf[i] == character) return 0x80 + i;
  }
  return -1;
}

}  // namespace

bool localeIsUtf8() {
  // A locale object of its own: the program's locale is never changed.
  const locale_t environment = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (environment == static_cast<locale_t>(0)) return false;
  const char* codeset = ::nl_langinfo_l(CODESET, environment);
  // The check is an exact, case-sensitive match against the codeset name "UTF-8".
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  ::freelocale(environment);
  return utf8;
}

size_t cp437ToUtf8(uint8_t byte, char out[kMaxUtf8Bytes]) {
  if (byte < 0x80) {
    out[0] = static_cast<char>(byte);
    return 1;
  }
  const char16_t c = kUpperHalf[byte - 0x80];
  // Every table value is below 0x10000, so two or three bytes always suffice; a value of 0xE9, for
  // example, gives C3 A9.
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  // Three-byte form: 0x2591 gives E2 96 91.
  out[0] = static_cast<char>(0xE0 | (c >> 12));
  out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}

int Utf8KeyReader::push(uint8_t byte) {
  // Only a continuation byte (10xxxxxx) goes on with a pending character; for C3 A9, the byte C3
  // leaves 3 pending with one byte to come, and A9 makes (3<<6)|0x29 = 0xE9, which is then looked
  // up.
  if (bytesToCome_ > 0 && (byte & 0xC0) == 0x80) {
    character_ = (character_ << 6) | (byte & 0x3F);
    return --bytesToCome_ == 0 ? cp437FromCharacter(character_) : -1;
  }
  // Anything else starts afresh; an unfinished character before it is lost.
  bytesToCome_ = 0;
  // Reached with nothing pending: a stray continuation byte, or a byte from F8 to FF, matches no
  // lead pattern below and gives -1.
  if (byte < 0x80) return byte;
  if ((byte & 0xE0) == 0xC0) {
    character_ = byte & 0x1F;
    bytesToCome_ = 1;
  } else if ((byte & 0xF0) == 0xE0) {
    character_ = byte & 0x0F;
    bytesToCome_ = 2;
  } else if ((byte & 0xF8) == 0xF0) {
    // A four-byte character decodes above 0xFFFF, matches no table entry, and so gives -1.
    character_ = byte & 0x07;
    bytesToCome_ = 3;
  }
  return -1;
}

}  // namespace korvale
