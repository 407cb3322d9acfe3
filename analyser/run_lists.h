// What the options add to every report of a run: the period's line, the
// caller log's title in the activity line, and a copy of the lists as they
// are written, for the JSON document and the web page, which then hold
// exactly the reports' entries in the same order with the same counts.
#ifndef KW_ANALYSER_RUN_LISTS_H_
#define KW_ANALYSER_RUN_LISTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "analyser/log_period.h"
#include "analyser/tally_records.h"
#include "common/short_string.h"

struct ListedUser {
  ShortString<kUserNameMax> name;
  int32_t uploads = 0;
  int32_t downloads = 0;
  int32_t calls = 0;  // 0: none counted, which the report shows as n/a
};

struct ListedFile {
  ShortString<kFileNameMax> name;
  int32_t downloads = 0;
};

// One report as written: its lines (code page 865, without line ends).
struct ReportCopy {
  bool made = false;
  std::vector<std::string> lines;
};

struct RunLists {
  std::vector<ListedUser> uploaders;
  std::vector<ListedUser> downloaders;
  std::vector<ListedUser> callers;
  std::vector<ListedFile> files;
  int32_t downloadSessions = 0;
  int32_t differentFiles = 0;
  ReportCopy uploadReport;
  ReportCopy downloadReport;
  ReportCopy callersReport;
  ReportCopy filesReport;
};

struct ReportExtras {
  const LogPeriod* period = nullptr;  // given: every report's last line names it
  bool titled = false;                // the activity line names callerLogTitle
  ShortString<255> callerLogTitle;    // in code page 865
  RunLists* lists = nullptr;          // not null: the lists are kept as they are written

  bool HasPeriod() const { return period != nullptr && period->given(); }
  // The name the activity line gives the caller log.
  const ShortString<255>& CallerLogShown(const ShortString<255>& callerLogName) const {
    return titled ? callerLogTitle : callerLogName;
  }
};

#endif  // KW_ANALYSER_RUN_LISTS_H_
