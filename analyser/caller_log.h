// The caller-log scan: the calls, the new users' calls and the first line's
// stamp for AnalysisState, and the calls of each top-ten entry. The caller
// log is optional, and the scan reports nothing: a log that cannot be read
// ends it quietly with what it had counted. The run reads the log once, for
// the users of both top-ten lists, when the first report with entries asks
// for their calls; the other report takes its counts from that reading.
//
// Its line, columns from 1: 3-13 the stamp (taken from the first line only),
// 18 "*" for a new user, 20 on the caller's name. The name is upper-cased,
// cut to 25 characters as the transfer log's names are, and compared with
// its trailing blanks aside: a line counts for the listed user whose whole
// name it is, and a line of the sysop (SYSOP in any letter case) is no call.
// A line of 19 characters or fewer is no call and names nobody; a new user's
// mark counts whatever else the line holds.
#ifndef KW_ANALYSER_CALLER_LOG_H_
#define KW_ANALYSER_CALLER_LOG_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include "analyser/caller_names.h"
#include "analyser/driver.h"
#include "analyser/log_reading.h"
#include "analyser/support_routines.h"
#include "analyser/top_ten_report.h"
#include "common/short_string.h"

// A listed user's name as a caller-log name is compared with it.
inline std::string_view WithoutTrailingBlanks(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

// A caller of the log and the calls counted for that name.
struct CallerCount {
  std::string name;  // upper-cased, cut to 25 characters, trailing blanks aside
  int32_t calls = 0;
};

// Every caller's calls, in the order of each one's first call. The sysop's
// calls, those of the users left out and lines of 19 characters or fewer
// count for nobody. A name is looked up by its four words in a table of
// its own, at most half full, so that a line costs a hash of the words the
// line reader has already upper-cased and no copy of the name
// (bench/caller_names_perftest: 25.5 ns a line, against 57.9 with a map of
// the names as strings).
class EveryCaller {
 public:
  void Count(const CallerName& name) {
    if (2 * (callers_.size() + 1) > slots_.size()) Grow();
    size_t at = Find(name, slots_);
    if (slots_[at].caller == 0) {
      slots_[at] = Slot{{name.words[0], name.words[1], name.words[2], name.words[3]}, name.length,
                        static_cast<uint32_t>(callers_.size() + 1)};
      callers_.push_back({std::string(name.view()), 0});
    }
    CountOne(&callers_[slots_[at].caller - 1].calls);
  }
  const std::vector<CallerCount>& callers() const { return callers_; }

 private:
  struct Slot {
    uint64_t words[4];
    size_t length;
    uint32_t caller;  // its place in callers_ plus 1; 0 for a free slot
  };
  static uint64_t Hash(const uint64_t* words, size_t length) {
    uint64_t h = length;
    for (int i = 0; i < 4; ++i) h = (h ^ words[i]) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
  }
  static size_t Find(const CallerName& name, const std::vector<Slot>& slots) {
    size_t mask = slots.size() - 1;
    for (size_t at = Hash(name.words, name.length) & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots[at];
      if (slot.caller == 0) return at;
      if (slot.length == name.length && slot.words[0] == name.words[0] && slot.words[1] == name.words[1] &&
          slot.words[2] == name.words[2] && slot.words[3] == name.words[3]) {
        return at;
      }
    }
  }
  void Grow();

  std::vector<Slot> slots_;
  std::vector<CallerCount> callers_;
};

// The run's one reading of the caller log (empty name: none), for the
// users whose calls it counts, its lines as the run's reading of its logs
// says (none when null: the board's own rules).
class CallerLogReading {
 public:
  CallerLogReading(const ShortString<255>& callerLogName, std::vector<ShortString<kUserNameMax>> users,
                   LogReading* reading = nullptr)
      : logName_(callerLogName), users_(std::move(users)), reading_(reading) {}

  const ShortString<255>& logName() const { return logName_; }
  bool taken() const { return taken_; }
  // Reads the log, counting the calls of the users into calls() and the
  // run's counts into the record.
  void Read(AnalysisRecord* state);
  // The calls of a user counted by the reading; false for a user it did not
  // count.
  bool CallsOf(const ShortString<kUserNameMax>& user, int32_t* calls) const;
  // Counts a user too, in a reading that is made again.
  void AddUser(const ShortString<kUserNameMax>& user);
  // Counts every caller too (for the callers' report), from the next reading on.
  void CountEveryCaller() { everyCaller_.emplace(); }
  const EveryCaller* everyCaller() const { return everyCaller_ ? &*everyCaller_ : nullptr; }

 private:
  ShortString<255> logName_;
  std::vector<ShortString<kUserNameMax>> users_;
  std::vector<int32_t> calls_;  // of each user, in the same order
  LogReading* reading_;
  std::optional<EveryCaller> everyCaller_;
  bool taken_ = false;
};

// Counts the calls of entries 1 to count of the table into their calls, and
// the log's calls, new users and first stamp into the record, from the
// run's reading of the caller log: made now, unless an earlier report's
// scan made it already for these users.
void ScanCallerLog(int16_t count, TopTenTable& table, CallerLogReading* reading, AnalysisRecord* state);

#endif  // KW_ANALYSER_CALLER_LOG_H_
