// The reports of a board as one value, so that a test compares a whole set
// at once: the three every run writes and the callers' report of a run with
// --callers, each "<none>" where there is no such file. The reference model
// gives its reports as one; test_support.h reads and writes them.
#ifndef KW_TESTS_SUPPORT_REPORT_SET_H_
#define KW_TESTS_SUPPORT_REPORT_SET_H_

#include <ostream>
#include <string>

// The three reports every run writes, for the tests that treat them alike,
// and the names each is written under before the set takes its place.
inline constexpr const char* kReportNames[] = {"KW_UP10.TXT", "KW_DN10.TXT", "KW_DNFIL.TXT"};
inline constexpr const char* kNewReportNames[] = {"KW_UP10.NEW", "KW_DN10.NEW", "KW_DNFIL.NEW"};

struct ReportSet {
  std::string uploads = "<none>";    // KW_UP10.TXT
  std::string downloads = "<none>";  // KW_DN10.TXT
  std::string files = "<none>";      // KW_DNFIL.TXT
  std::string callers = "<none>";    // KW_CALL10.TXT
  bool operator==(const ReportSet&) const = default;
};

// Three small reports, each with a first line of its own, for the tests of
// the viewer.
inline ReportSet SmallReports() {
  return {"Top uploaders\r\nSOME ONE       12\r\n", "Top downloaders\r\nANOTHER ONE    34\r\n",
          "Top files\r\nFILE.ZIP       56\r\n"};
}

// Each report under its name, as a failed comparison shows them.
inline void PrintTo(const ReportSet& set, std::ostream* out) {
  *out << "\n--- KW_UP10.TXT\n" << set.uploads << "\n--- KW_DN10.TXT\n" << set.downloads << "\n--- KW_DNFIL.TXT\n"
       << set.files << "\n--- KW_CALL10.TXT\n" << set.callers << "\n";
}

#endif  // KW_TESTS_SUPPORT_REPORT_SET_H_
