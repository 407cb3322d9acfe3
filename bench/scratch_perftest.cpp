// Writing the user scratch files from the tally, in nanoseconds per record:
// a table of 100 000 and of a million users written to KW_UP.TMP and
// KW_DN.TMP in a folder of the benchmark's disk, then both files deleted
// and closed, as a run does; in writes of 32 KiB, of a megabyte, as
// KW_TALLY makes them, and of 4 MiB (WriteTo's records per write).
//
// One run on the development machine (AMD EPYC, ext4, 2026-12-22), ns per
// record (1 MiB / 32 KiB writes), while a create still truncated the new,
// empty file (ext4 then wrote the whole file out at its close):
//   100 000 users      107.0 / 147.5
//   1 000 000 users    108.8 / 137.0
// and since an empty file is no longer truncated:
//   100 000 users      49.5 / 64.1
//   1 000 000 users    59.9 / 79.9
// and, six runs each side by side with 1 MiB writes, medians before and
// after each record's slot was asked for sixteen records ahead:
//   100 000 users      65 / 58
//   1 000 000 users    69 / 55
// and with 32 KiB, 1 MiB and 4 MiB writes (2027-01-02): fewer, larger
// writes than a megabyte's pay nothing more:
//   100 000 users      64.8 / 45.4 / 45.3
//   1 000 000 users    68.9 / 49.1 / 49.2
#include <cstdlib>
#include <string>
#include <vector>

#include "analyser/tally_table.h"
#include "bench/perftest.h"
#include "bench/tally_lines.h"
#include "platform/dos_file.h"
#include "platform/file_names.h"

int main() {
  const char* where = std::getenv("KW_BENCH_DIR");
  std::string folder = std::string(where != nullptr ? where : "/tmp") + "/scratch_perftest";
  std::string made = "mkdir -p '" + folder + "'";
  if (std::system(made.c_str()) != 0) return 1;
  std::printf("| users | writes | ns per record |\n|---|---|---|\n");
  for (int users : {100000, 1000000}) {
    UserTallyTable table(1);
    perftest::FillTable(perftest::FieldsOfDifferentUsers(users), &table);
    for (size_t recordsPerWrite : {size_t{512}, UserTallyTable::kRecordsPerWrite, size_t{65536}}) {
      bool ok = true;
      double seconds = perftest::BestSeconds(5, [&] {
        DosFile uploads, downloads;
        ok = ok && uploads.Create(folder + "/KW_UP.TMP") && downloads.Create(folder + "/KW_DN.TMP");
        DosFile* files[] = {&uploads, &downloads};
        ok = ok && table.WriteTo(files, recordsPerWrite);
        ok = ok && EraseFile(folder + "/KW_UP.TMP") && EraseFile(folder + "/KW_DN.TMP");
        ok = ok && uploads.Close() && downloads.Close();
      });
      if (!ok) return 1;
      std::printf("| %d | %zu KiB | %.1f |\n", users, recordsPerWrite * kRecordSize / 1024, seconds * 1e9 / users);
    }
  }
  std::string removed = "rmdir '" + folder + "'";
  return std::system(removed.c_str()) == 0 ? 0 : 1;
}
