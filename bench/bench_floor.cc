// The floor of the benchmarks: the same jobs as postscan's search, -C and -U on a bench board,
// done with the least system work they need, in plain POSIX calls. Each index is read whole
// in one read; each message directory is listed once and each header read once by the name
// the listing gave (an update reads only the messages whose statx says they changed since
// the index, as postscan decides it); each index is written in one write, under a temporary
// name renamed over the old one; the screen text goes out in one write at the end. Names are
// compared where they lie, and nothing is allocated for a record or a message. The rules of
// the board files are those of the programs, but only as far as bench boards need them (every
// area readable, directories named as DOS paths).
//
// Usage, in the board's home directory: bench_floor search|compile|update
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t kAreaSize = 186;
constexpr size_t kIndexRecordSize = 38;
constexpr size_t kHeaderSize = 190;
constexpr size_t kNameSlot = 36;

void append(std::string* out, const char* format, auto... values) {
  char line[256];
  const int n = std::snprintf(line, sizeof line, format, values...);
  out->append(line, static_cast<size_t>(std::min<int>(n, sizeof line - 1)));
}

bool readWhole(const std::string& path, std::string* bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bytes->resize(::fstat(fd, &st) == 0 ? static_cast<size_t>(st.st_size) : 0);
  const ssize_t n = ::read(fd, bytes->data(), bytes->size());
  ::close(fd);
  bytes->resize(n > 0 ? static_cast<size_t>(n) : 0);
  return true;
}

bool listDirectory(const std::string& path, std::vector<std::string>* names) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return false;
  names->clear();
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      names->emplace_back(e->d_name);
    }
  }
  ::closedir(dir);
  return true;
}

// Listings of the directories above the areas, each made once, for names in another case.
using ParentListings = std::vector<std::pair<std::string, std::vector<std::string>>>;

std::string resolveCase(const std::string& path, ParentListings& parents) {
  std::string resolved = ".";
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    auto it = std::find_if(parents.begin(), parents.end(),
                           [&](const auto& p) { return p.first == resolved; });
    if (it == parents.end()) {
      parents.emplace_back(resolved, std::vector<std::string>());
      listDirectory(resolved, &parents.back().second);
      it = parents.end() - 1;
    }
    std::string found = part;
    for (const std::string& name : it->second) {
      if (strcasecmp(name.c_str(), part.c_str()) == 0) {
        found = name;
        if (name == part) break;
      }
    }
    resolved += "/" + found;
  }
  return resolved;
}

struct Area {
  int number = 0;
  std::string dir;  // host path of the message directory, from msgPath
  std::string name;
};

std::vector<Area> readAreas() {
  std::string bytes;
  std::vector<Area> areas;
  if (!readWhole("MSGAREA.QOR", &bytes)) return areas;
  for (size_t k = 0; (k + 1) * kAreaSize <= bytes.size(); ++k) {
    const char* r = bytes.data() + k * kAreaSize;
    Area area;
    area.number = static_cast<int>(k);
    area.dir.assign(r, strnlen(r, 40));
    area.name.assign(r + 90, strnlen(r + 90, 96));
    if (area.dir.empty()) continue;
    std::replace(area.dir.begin(), area.dir.end(), '\\', '/');
    while (area.dir.size() > 1 && area.dir.back() == '/') area.dir.pop_back();
    areas.push_back(std::move(area));
  }
  return areas;
}

// The listing of an area's directory: the message numbers of the "N.MSG" names and the name
// of the index, whatever their case.
struct Listing {
  bool any = false;  // some *.msg entry
  uint32_t highest = 0;
  std::string names;  // the listed names of the messages, each ended by a NUL
  std::vector<std::pair<uint32_t, uint32_t>> messages;  // number, name's offset; ascending
  std::string indexName = "POSTSCAN.IDX";

  const char* nameAt(uint32_t offset) const { return names.c_str() + offset; }
};

bool listArea(std::string* dir, ParentListings& parents, Listing* listing) {
  DIR* d = ::opendir(dir->c_str());
  if (d == nullptr) {
    *dir = resolveCase(*dir, parents);
    d = ::opendir(dir->c_str());
    if (d == nullptr) return false;
  }
  while (const dirent* e = ::readdir(d)) {
    const char* name = e->d_name;
    const size_t size = std::strlen(name);
    if (strcasecmp(name, "POSTSCAN.IDX") == 0) listing->indexName = name;
    if (size < 4 || strcasecmp(name + size - 4, ".msg") != 0) continue;
    listing->any = true;
    uint32_t n = 0;
    size_t i = 0;
    for (; i < size && name[i] >= '0' && name[i] <= '9' && n < 65536; ++i) {
      n = n * 10 + static_cast<uint32_t>(name[i] - '0');
    }
    if (n == 0 || n > 65535) continue;
    listing->highest = std::max(listing->highest, n);
    if (i == size - 4 && name[0] != '0') {
      listing->messages.emplace_back(n, static_cast<uint32_t>(listing->names.size()));
      listing->names.append(name, size + 1);
    }
  }
  ::closedir(d);
  std::sort(listing->messages.begin(), listing->messages.end());
  return true;
}

// The header of a message, read once by its listed name: path holds the directory and a
// slash at its first base bytes, and the name is put after them.
bool readHeader(std::string& path, size_t base, const char* name, uint8_t* header) {
  path.resize(base);
  path += name;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t n = ::read(fd, header, kHeaderSize);
  ::close(fd);
  return n == static_cast<ssize_t>(kHeaderSize);
}

struct Caller {
  std::string& out;
  std::string name1, name2;
  unsigned found = 0;
  std::string numbers;

  // The name compared where it lies.
  bool isFor(const uint8_t* toUserName, uint16_t attributeWord) const {
    if ((attributeWord & 4) != 0) return false;
    const char* to = reinterpret_cast<const char*>(toUserName);
    const size_t size = strnlen(to, kNameSlot);
    return (size == name2.size() && strncasecmp(to, name2.data(), size) == 0) ||
           (size == name1.size() && strncasecmp(to, name1.data(), size) == 0);
  }
  void note(uint32_t number, uint16_t attributeWord) {
    ++found;
    if (numbers.empty()) {
      out += "\r\nMessages: ";
    } else {
      numbers += ',';
    }
    char digits[10];
    numbers.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
    if (attributeWord & 1) numbers += 'p';
    if (numbers.size() > 60) flush();
  }
  void flush() {
    if (numbers.empty()) return;
    out += numbers;
    out += "\r\n";
    numbers.clear();
  }
};

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

int search(std::string& out) {
  ParentListings parents;
  std::string bytes;
  if (!readWhole("KORVALE.PRM", &bytes)) return 1;
  if (!readWhole("KORVALE.SYS", &bytes)) return 1;
  Caller caller{out, {}, {}, 0, {}};
  std::vector<std::string> lines;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  if (lines.size() < 4) return 1;
  caller.name1 = lines[2];
  caller.name2 = lines[3];

  std::vector<uint8_t> index(65536 + 1);
  uint8_t header[kHeaderSize];
  for (Area& area : readAreas()) {
    append(&out, "\rArea # %-3d: %-30s", area.number, area.name.c_str());
    int fd = ::open((area.dir + "/POSTSCAN.IDX").c_str(), O_RDONLY | O_CLOEXEC);
    Listing listing;
    if (fd < 0) {
      if (!listArea(&area.dir, parents, &listing)) continue;
      if (listing.indexName != "POSTSCAN.IDX") {
        fd = ::open((area.dir + "/" + listing.indexName).c_str(), O_RDONLY | O_CLOEXEC);
      }
    }
    if (fd >= 0) {
      const ssize_t n = ::read(fd, index.data(), index.size());
      ::close(fd);
      for (size_t k = 0; n > 0 && (k + 1) * kIndexRecordSize <= static_cast<size_t>(n); ++k) {
        const uint8_t* r = index.data() + k * kIndexRecordSize;
        if (caller.isFor(r, le16(r + 36))) caller.note(static_cast<uint32_t>(k + 1), le16(r + 36));
      }
    } else {
      std::string path = area.dir + "/";
      const size_t base = path.size();
      for (const auto& [number, name] : listing.messages) {
        if (readHeader(path, base, listing.nameAt(name), header) &&
            caller.isFor(header + 36, le16(header + 186))) {
          caller.note(number, le16(header + 186));
        }
      }
    }
    caller.flush();
  }
  append(&out, "\r%45s\r\n\r\nSearch Complete\r\n", "");
  if (caller.found == 0) {
    out += "Sorry, No messages waiting for you\r\n";
  } else {
    append(&out,
           caller.found == 1 ? "Found %u message for you!\r\n" : "Found %u messages for you!\r\n",
           caller.found);
  }
  return 0;
}

// Sets the index's time to the file system's time at start (steady nanoseconds) of its area,
// as postscan does: the time of its write less the time the area took.
void stampIndex(int fd, const timespec& start) {
  struct stat st;
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  if (::fstat(fd, &st) != 0) return;
  const int64_t elapsed =
      (now.tv_sec - start.tv_sec) * 1000000000LL + (now.tv_nsec - start.tv_nsec);
  const int64_t at = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec - elapsed;
  const timespec times[2] = {{0, UTIME_OMIT}, {at / 1000000000, at % 1000000000}};
  ::futimens(fd, times);
}

int64_t nanoseconds(const statx_timestamp& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }

int maintain(bool compile, std::string& out) {
  ParentListings parents;
  std::vector<uint8_t> records;
  for (Area& area : readAreas()) {
    timespec start;
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    Listing listing;
    if (!listArea(&area.dir, parents, &listing)) continue;
    const std::string indexPath = area.dir + "/" + listing.indexName;
    if (!listing.any) {
      append(&out, "No Messages in area %4d (%s)\r\n", area.number, area.name.c_str());
      ::unlink(indexPath.c_str());
      continue;
    }
    // The old index and its time (update): a message whose time stamps are no older than 2
    // seconds before it, a new number and an empty record are read; the rest is kept.
    records.assign(size_t{listing.highest} * kIndexRecordSize, 0);
    bool changed = true;
    size_t oldRecords = 0;
    int64_t reference = 0;
    if (!compile) {
      const int fd = ::open(indexPath.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat st;
      if (fd >= 0 && ::fstat(fd, &st) == 0) {
        const size_t size = static_cast<size_t>(st.st_size);
        const size_t wanted = std::min(size, records.size()) / kIndexRecordSize * kIndexRecordSize;
        if (::pread(fd, records.data(), wanted, 0) == static_cast<ssize_t>(wanted)) {
          changed = size != records.size();
          oldRecords = size / kIndexRecordSize;
          reference = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        }
      }
      if (fd >= 0) ::close(fd);
    }
    uint8_t header[kHeaderSize];
    size_t listed = 0;
    std::string path = area.dir + "/";
    const size_t base = path.size();
    const int directory = ::open(area.dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (uint32_t n = 1; n <= listing.highest; ++n) {
      uint8_t* r = records.data() + size_t{n - 1} * kIndexRecordSize;
      const bool empty = std::all_of(r, r + kIndexRecordSize, [](uint8_t b) { return b == 0; });
      if (listed == listing.messages.size() || listing.messages[listed].first != n) {
        if (!empty) std::memset(r, 0, kIndexRecordSize);
        changed = changed || !empty;
        continue;
      }
      const char* name = listing.nameAt(listing.messages[listed++].second);
      if (!compile && n <= oldRecords && !empty) {
        struct statx st;
        if (::statx(directory, name, 0, STATX_MTIME | STATX_CTIME, &st) == 0 &&
            std::max(nanoseconds(st.stx_mtime), nanoseconds(st.stx_ctime)) <
                reference - 2000000000LL) {
          continue;
        }
      }
      uint8_t fresh[kIndexRecordSize] = {};
      if (readHeader(path, base, name, header)) {
        std::memcpy(fresh, header + 36, strnlen(reinterpret_cast<const char*>(header + 36), 35));
        fresh[36] = header[186];
        fresh[37] = header[187];
      }
      if (std::memcmp(r, fresh, kIndexRecordSize) != 0) {
        std::memcpy(r, fresh, kIndexRecordSize);
        changed = true;
      }
    }
    if (directory >= 0) ::close(directory);
    if (!changed) {
      append(&out, "No New messages in area %4d (%s)\r\n", area.number, area.name.c_str());
      continue;
    }
    append(&out, compile ? "Compiling area %4d (%s)" : "Updating area %4d (%s)", area.number,
           area.name.c_str());
    append(&out, " High Message # %4d\r\n", static_cast<int>(listing.highest));
    // Written whole under a temporary name and renamed over the index.
    const std::string temporary = area.dir + "/.POSTSCAN.IDX.new";
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, records.data(), records.size()) < 0) {
      append(&out, "Error creating index in area %4d (%s)\r\n", area.number, area.name.c_str());
    }
    if (fd >= 0) {
      stampIndex(fd, start);
      ::close(fd);
      ::rename(temporary.c_str(), indexPath.c_str());
    }
  }
  out += compile ? "All indexes compiled\r\n" : "All indexes Updated\r\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_floor search|compile|update\n");
    return 2;
  }
  const std::string job = argv[1];
  std::string out;  // the screen text, written once at the end
  int code = 2;
  if (job == "search") code = search(out);
  if (job == "compile") code = maintain(true, out);
  if (job == "update") code = maintain(false, out);
  for (size_t done = 0; done < out.size();) {
    const ssize_t n = ::write(STDOUT_FILENO, out.data() + done, out.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return code;
}
