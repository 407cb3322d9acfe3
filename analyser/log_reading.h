// How a run reads its logs beyond the board's own rules, as the options ask:
// the logs' character set, the period whose lines count, and the users left
// out. A user left out is treated everywhere as the sysop is: no list, no
// total, no call counted. A name is left out when it equals one of those
// given after upper-casing (the code-page-865 rule) and the cut to 25
// characters, trailing blanks aside.
#ifndef KW_ANALYSER_LOG_READING_H_
#define KW_ANALYSER_LOG_READING_H_

#include <string>
#include <string_view>
#include <vector>

#include "analyser/log_charset.h"
#include "analyser/log_period.h"
#include "common/code_page.h"

class ExcludedUsers {
 public:
  // A name as the sysop gives it: UTF-8 where it is valid UTF-8 with a
  // byte above 127 (a terminal's, a text editor's), else code page 865.
  void Add(std::string_view name);
  bool empty() const { return names_.empty(); }
  // Whether a log's name (upper-cased and cut) is one left out.
  bool Holds(std::string_view upperCasedName) const {
    return !names_.empty() && (holdsBlank_ || (!upperCasedName.empty() && firsts_[Byte(upperCasedName[0])])) &&
           Listed(upperCasedName);
  }
  // False when no name left out can be the log's name (as the log writes
  // it, before upper-casing): its first letter begins none of them.
  bool MayHold(std::string_view name) const {
    return holdsBlank_ || (!name.empty() && firsts_[Byte(UpperCaseByte(name[0]))]);
  }

 private:
  static unsigned char Byte(char c) { return static_cast<unsigned char>(c); }
  bool Listed(std::string_view upperCasedName) const;

  std::vector<std::string> names_;  // upper-cased, cut, trailing blanks aside; sorted
  bool firsts_[256] = {};           // the first letters of names_
  bool holdsBlank_ = false;         // a name of blanks only is left out
};

struct LogReading {
  LogCharset charset = LogCharset::kCp865;
  LogPeriod period;
  ExcludedUsers excluded;
  // The line loops' vector path (common/vector_path.h): the widest the
  // processor has, unless a test or a perftest asks for another.
  VectorPath vectors = BestVectorPath();

  // Lines are left out by the period or the users: each line is looked at.
  bool Filters() const { return period.given() || !excluded.empty(); }
  // Whether a transfer-log line (of more than 30 characters, decoded) counts.
  bool CountsTransferLine(std::string_view line);
  // Whether a caller-log line (decoded) is in the period.
  bool HoldsCallerLine(std::string_view line) { return !period.given() || period.HoldsLineOf(line, 3); }
};

#endif  // KW_ANALYSER_LOG_READING_H_
