#ifndef KORVALE_DOS_OPEN_MODE_H_
#define KORVALE_DOS_OPEN_MODE_H_

#include <memory>

#include "dos/disk_interface.h"

namespace korvale {

// The DOS open modes the programs use.
enum class OpenMode {
  kRead,    // "rb": an existing file, for reading
  kUpdate,  // "r+b": an existing, writable file, for reading and writing
  kCreate,  // "w+b": created, or an existing writable file truncated
  kStream,  // "r": an existing file or a pipe, read front to back (File::read)
};

// What DOS lets a program do to a file. A read-only file (no write bit for anyone) can be
// opened for reading only, and neither truncated, deleted nor replaced, even by root; only a
// regular file (or a link to one) is a file, and a stream may read a pipe too.

// The host mode that opens an existing file in a DOS mode other than kCreate.
HostOpen hostOpenOf(OpenMode mode);
// The file opened in mode, or null where DOS refuses it: a read-only file for update.
std::unique_ptr<File> admittedIn(OpenMode mode, std::unique_ptr<File> file);
// False when a listing's word on an entry says it cannot open in mode: a directory, FIFO,
// socket or device, of which a stream may read a pipe.
// Inline: asked of every message a scan reads.
inline bool listedKindOpens(EntryKind kind, OpenMode mode) {
  // A pipe is the one kind of entry besides a file that a stream may read.
  return kind != EntryKind::kOther || mode == OpenMode::kStream;
}
// True when a file may be made anew where the entry is, by a create or a replacement: there
// is none, or a regular file that is not read-only.
bool mayMakeAnew(const HostEntry& entry);
// True when DOS deletes the entry: one that exists and is neither a directory nor read-only.
bool mayDelete(const HostEntry& entry);

}  // namespace korvale

#endif  // KORVALE_DOS_OPEN_MODE_H_
