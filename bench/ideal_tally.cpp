// The one-pass ideal tally: the least work that gives KW_TALLY's three
// reports, to time KW_TALLY against (bench/run.sh). A measuring tool, not a
// program for the board: it reads only the plain default case of the bench
// boards (FILES.LOG and ACTIVITY.LOG in the current directory, no
// arguments naming logs), calls open, mmap and write itself instead of going
// through platform/, takes no lock, writes no scratch files and replaces no
// reports with care.
//
// One thread. Each log is mapped and read once; the line ends are found 64
// bytes at a time with AVX2 (bench/ideal/line_ends.h); a transfer line's
// user name and file name are taken and upper-cased in registers, masked
// to their lengths and hashed there; each key's counters share its slot in
// a hash table (one cache line per lookup, bench/ideal/slot_table.h); the
// lines are looked up thirty-two at a time after their slots were
// prefetched, so that the waits for memory overlap (on the users-100k board
// 3 % faster than sixteen, 15 % faster than eight). The ranking is
// KW_TALLY's exchange sort over compact arrays in the order of first
// appearance, for the places listed only; the caller log is scanned once
// for the users of both top-ten reports. Counters are 32-bit and do not stop at 2^31 - 1 as KW_TALLY's
// do: no bench board comes near.
//
//   ideal_tally [--into=DIR] [--populate] [--times]
//
// --into writes the reports into DIR instead of the current directory;
// --populate maps the logs with MAP_POPULATE; --times prints the time of
// each step on stderr. Built with -mavx2 and refuses to run without AVX2.
#include <fcntl.h>
#include <immintrin.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/ideal/exchange_rank.h"
#include "bench/ideal/line_ends.h"
#include "bench/ideal/mapped_log.h"
#include "bench/ideal/report_text.h"
#include "bench/ideal/slot_table.h"

namespace {

constexpr char kTransferLog[] = "FILES.LOG";
constexpr char kCallerLog[] = "ACTIVITY.LOG";
constexpr size_t kShortestTransfer = 31;
constexpr size_t kUserNameMax = 25;
constexpr size_t kBatch = 32;

// ---- the transfer log ---------------------------------------------------

// A counted line between its reading and its lookups: its user, whether
// it is a download or an upload, and for a download its file.
struct PendingUser {
  __m256i key;
  uint64_t hash;
  uint32_t download;
  uint32_t upload;
};
struct PendingFile {
  __m128i key;
  uint64_t hash;
};

class TransferTally {
 public:
  void CountLog(const MappedLog& log) {
    ForEachLine(log.data(), log.size(), [this](const uint8_t* line, size_t length) { Take(line, length); });
    LookUpPending();
  }

  SlotTable<UserSlot> users;
  SlotTable<FileSlot> files;
  int32_t downloads = 0;
  int32_t uploads = 0;

 private:
  // A line of more than 30 characters: the user name from column 30, cut to
  // 25, and for a download the file name of columns 17-28, both
  // upper-cased. The users' counters go up by the type without a branch;
  // the downloads' files are looked up after the batch's users, in a loop of
  // their own.
  void Take(const uint8_t* line, size_t length) {
    if (length < kShortestTransfer) return;
    const __m256i places = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                            21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 127);
    const __m256i lengthByte = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                0, 0, 0, 0, 0, 0, 0, 0, -1);
    const __m256i sysop = _mm256_setr_epi8('S', 'Y', 'S', 'O', 'P', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5);
    const __m128i fileColumns = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0);
    const __m128i fileLength = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12);
    size_t userLength = std::min(length - 29, kUserNameMax);
    __m256i lengths = _mm256_set1_epi8(static_cast<char>(userLength));
    __m256i name = UpperCase32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + 29)));
    __m256i userKey = _mm256_or_si256(_mm256_and_si256(name, _mm256_cmpgt_epi8(lengths, places)),
                                      _mm256_and_si256(lengths, lengthByte));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(userKey, sysop)) == -1) return;  // the sysop's own line

    uint8_t kind = UpperCaseByte(line[12]);
    uint32_t download = kind == 'D';
    uint32_t upload = kind == 'U';
    downloads += static_cast<int32_t>(download);
    uploads += static_cast<int32_t>(upload);
    PendingUser& user = users_[heldUsers_++];
    user = {userKey, users.Hash(userKey), download, upload};
    users.Prefetch(user.hash);
    if (download) {
      __m128i file = UpperCase16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 16)));
      PendingFile& pendingFile = files_[heldFiles_++];
      pendingFile.key = _mm_or_si128(_mm_and_si128(file, fileColumns), fileLength);
      pendingFile.hash = files.Hash(pendingFile.key);
      files.Prefetch(pendingFile.hash);
    }
    if (heldUsers_ == kBatch) LookUpPending();
  }

  // The lines in hand, counted in the order of the log, so that the keys
  // take their numbers of first appearance as KW_TALLY's records do.
  void LookUpPending() {
    for (size_t i = 0; i < heldUsers_; ++i) {
      const PendingUser& pending = users_[i];
      UserSlot* user = users.Upsert(pending.key, pending.hash);
      user->downloads += pending.download;
      user->uploads += pending.upload;
    }
    for (size_t i = 0; i < heldFiles_; ++i) ++files.Upsert(files_[i].key, files_[i].hash)->downloads;
    heldUsers_ = 0;
    heldFiles_ = 0;
  }

  PendingUser users_[kBatch];
  PendingFile files_[kBatch];
  size_t heldUsers_ = 0;
  size_t heldFiles_ = 0;
};

// ---- the caller log -----------------------------------------------------

// The calls, the new users' calls and the calls of each listed user. A
// line's name is columns 20 on, upper-cased, cut to 25 characters, its
// trailing blanks aside; a listed name counts the lines whose name is the
// whole of it (its own trailing blanks aside), and the sysop's line (SYSOP)
// is no call. The line's 32 bytes from column 20 are upper-cased and
// measured in one register; only the names that begin with the line's first
// name character are compared, each in one compare.
class CallerScan {
 public:
  explicit CallerScan(const std::vector<std::string>& names) {
    for (const std::string& listed : names) {
      std::string text = listed;
      while (!text.empty() && text.back() == ' ') text.pop_back();
      Name name{};
      std::memcpy(name.chars, text.data(), text.size());
      name.length = text.size();
      name.mask = (uint32_t{1} << text.size()) - 1;
      // Every byte that upper-cases to the name's first character (a blank
      // for a name of blanks alone).
      uint8_t first = text.empty() ? ' ' : static_cast<uint8_t>(text[0]);
      for (int byte = 0; byte < 256; ++byte) {
        if (UpperCaseByte(static_cast<uint8_t>(byte)) == first) byFirst_[byte] |= uint32_t{1} << names_.size();
      }
      names_.push_back(name);
    }
  }

  void CountLog(const MappedLog& log) {
    ForEachLine(log.data(), log.size(), [this](const uint8_t* line, size_t length) { Count(line, length); });
  }

  int32_t calls = 0;
  int32_t newUsers = 0;
  int32_t CallsOf(size_t name) const { return names_[name].calls; }

 private:
  struct Name {
    alignas(32) uint8_t chars[32];
    size_t length;
    uint32_t mask;
    int32_t calls;
  };

  // The line may be read 64 bytes past its end (the mapping's zeros, or
  // the next lines), never counted on.
  void Count(const uint8_t* line, size_t length) {
    newUsers += (length >= 18) & (line[17] == '*');
    if (length < 20) return;
    size_t available = std::min<size_t>(length - 19, 25);
    __m256i upper = UpperCase32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + 19)));
    uint32_t blanks = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(upper, _mm256_set1_epi8(' '))));
    uint32_t others = ~blanks & ((uint32_t{1} << available) - 1);
    size_t nameLength = others == 0 ? 0 : 32 - static_cast<size_t>(std::countl_zero(others));
    uint64_t head = static_cast<uint64_t>(_mm256_extract_epi64(upper, 0));
    calls += !(nameLength == 5 && (head & 0xFFFFFFFFFFull) == kSysop);
    uint32_t candidates = byFirst_[line[19]];
    for (; candidates != 0; candidates &= candidates - 1) {
      Name& name = names_[static_cast<size_t>(std::countr_zero(candidates))];
      __m256i chars = _mm256_load_si256(reinterpret_cast<const __m256i*>(name.chars));
      uint32_t same = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(upper, chars)));
      if (name.length == nameLength && (same & name.mask) == name.mask) ++name.calls;
    }
  }

  // "SYSOP" as the low five bytes of a word.
  static constexpr uint64_t kSysop = 'S' | uint64_t{'Y'} << 8 | uint64_t{'S'} << 16 | uint64_t{'O'} << 24 | uint64_t{'P'} << 32;

  std::vector<Name> names_;
  uint32_t byFirst_[256] = {};  // the names that a line whose column 20 holds the byte may begin with
};

// Columns 3-13 of the first line, upper-cased (fewer where it ends sooner).
std::string FirstStamp(const MappedLog& log) {
  std::string stamp;
  for (size_t at = 0; at < log.size() && at < 13; ++at) {
    uint8_t byte = log.data()[at];
    if (byte == '\r' || byte == '\n' || byte == 26) break;
    if (at >= 2) stamp += static_cast<char>(UpperCaseByte(byte));
  }
  return stamp;
}

// ---- the run ------------------------------------------------------------

struct Options {
  std::string into = ".";
  bool populate = false;
  bool times = false;
};

class StepTimes {
 public:
  explicit StepTimes(bool shown) : shown_(shown) {}
  void Step(const char* name) {
    auto now = std::chrono::steady_clock::now();
    if (shown_) std::fprintf(stderr, "%-22s %8.3f ms\n", name, std::chrono::duration<double, std::milli>(now - last_).count());
    last_ = now;
  }

 private:
  bool shown_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

[[noreturn]] void Fail(const std::string& text) {
  std::fprintf(stderr, "ideal_tally: %s\n", text.c_str());
  std::exit(1);
}

void WriteReport(const Options& options, const char* name, const std::string& text) {
  std::string path = options.into + "/" + name;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot create " + path + ": " + std::strerror(errno));
  size_t done = 0;
  while (done < text.size()) {
    ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written <= 0) Fail("cannot write " + path + ": " + std::strerror(errno));
    done += static_cast<size_t>(written);
  }
  if (close(fd) != 0) Fail("cannot write " + path + ": " + std::strerror(errno));
}

std::string NameOf(const UserSlot& slot) {
  return std::string(reinterpret_cast<const char*>(slot.key), slot.key[UserSlot::kLengthByte]);
}

// The places of a top-ten report with a key above 0: after the passes that
// fix the first ten, the users with a key above 0 stand first.
std::vector<uint32_t> TopTenRecords(const std::vector<int32_t>& keys) {
  std::vector<uint32_t> records;
  for (const RankedRecord& place : RankFirstPlaces(keys.size(), 10, [&](size_t r) { return keys[r]; })) {
    if (place.key > 0) records.push_back(place.record);
  }
  return records;
}

int RunIdeal(const Options& options) {
  StepTimes times(options.times);
  MappedLog transferLog;
  if (!transferLog.Map(kTransferLog, options.populate)) Fail(std::string("cannot map ") + kTransferLog + ": " + std::strerror(errno));
  times.Step("map FILES.LOG");
  TransferTally tally;
  tally.CountLog(transferLog);
  times.Step("transfer log");

  // The users and files in the order of first appearance.
  size_t userCount = tally.users.size();
  std::vector<int32_t> uploads(userCount), downloads(userCount);
  std::vector<const UserSlot*> userSlots(userCount);
  tally.users.ForEach([&](const UserSlot& slot) {
    uploads[slot.order] = static_cast<int32_t>(slot.uploads);
    downloads[slot.order] = static_cast<int32_t>(slot.downloads);
    userSlots[slot.order] = &slot;
  });
  size_t fileCount = tally.files.size();
  std::vector<int32_t> fileDownloads(fileCount);
  std::vector<const FileSlot*> fileSlots(fileCount);
  tally.files.ForEach([&](const FileSlot& slot) {
    fileDownloads[slot.order] = static_cast<int32_t>(slot.downloads);
    fileSlots[slot.order] = &slot;
  });
  std::vector<uint32_t> uploaders = TopTenRecords(uploads);
  std::vector<uint32_t> downloaders = TopTenRecords(downloads);
  std::vector<RankedRecord> topFiles =
      RankFirstPlaces(fileCount, 15, [&](size_t r) { return fileDownloads[r]; });
  times.Step("ranking");

  // One scan of the caller log for the users of both reports.
  ActivityTotals totals;
  totals.downloads = tally.downloads;
  totals.uploads = tally.uploads;
  std::vector<std::string> names;
  for (const std::vector<uint32_t>* list : {&uploaders, &downloaders}) {
    for (uint32_t r : *list) {
      std::string name = NameOf(*userSlots[r]);
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  std::vector<int32_t> callsOf(names.size(), 0);
  MappedLog callerLog;
  if (callerLog.Map(kCallerLog, options.populate)) {
    totals.callerLog = true;
  } else if (errno != ENOENT) {
    totals.callerLog = true;  // there but unreadable: KW_TALLY names it and counts nothing
  }
  totals.callerLogName = kCallerLog;
  times.Step("map ACTIVITY.LOG");
  if (totals.callerLog && !names.empty()) {
    CallerScan scan(names);
    scan.CountLog(callerLog);
    totals.calls = scan.calls;
    totals.newUsers = scan.newUsers;
    totals.stamp = FirstStamp(callerLog);
    for (size_t n = 0; n < names.size(); ++n) callsOf[n] = scan.CallsOf(n);
  }
  times.Step("caller log");

  auto entries = [&](const std::vector<uint32_t>& records, bool byUploads) {
    std::vector<TopTenEntry> list;
    for (uint32_t r : records) {
      std::string name = NameOf(*userSlots[r]);
      int32_t calls = callsOf[static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin())];
      list.push_back({name, byUploads ? uploads[r] : downloads[r], byUploads ? downloads[r] : uploads[r], calls});
    }
    return list;
  };
  std::vector<FileEntry> files;
  for (const RankedRecord& place : topFiles) {
    files.push_back({std::string(reinterpret_cast<const char*>(fileSlots[place.record]->key), 12), place.key});
  }
  int32_t totalDownloads = 0;
  for (int32_t count : fileDownloads) {
    int64_t sum = int64_t{totalDownloads} + count;
    totalDownloads = sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
  }
  WriteReport(options, "KW_UP10.TXT", TopTenReportText(TopTenKind::kUploads, entries(uploaders, true), totals));
  WriteReport(options, "KW_DN10.TXT", TopTenReportText(TopTenKind::kDownloads, entries(downloaders, false), totals));
  WriteReport(options, "KW_DNFIL.TXT", TopFilesReportText(files, totalDownloads, static_cast<int32_t>(fileCount)));
  times.Step("reports");
  return 0;
}

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument.starts_with("--into=") && argument.size() > 7) {
      options->into = std::string(argument.substr(7));
    } else if (argument == "--populate") {
      options->populate = true;
    } else if (argument == "--times") {
      options->times = true;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

// Built without AVX so that the test runs on any x86-64; everything after
// it is built with AVX2.
__attribute__((target("no-avx"))) int main(int argc, char** argv) {
  if (!__builtin_cpu_supports("avx2")) {
    std::fputs("ideal_tally: this processor has no AVX2, which the ideal tally is built on\n", stderr);
    return 2;
  }
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fputs("usage: ideal_tally [--into=DIR] [--populate] [--times]   (in a board directory)\n", stderr);
    return 2;
  }
  return RunIdeal(options);
}
