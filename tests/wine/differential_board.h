// The boards that the Linux and the Windows KW_TALLY are run on side by
// side: what each holds (its entries, the run's arguments) and, for the
// boards of the options, the options drawn from the seed over logs of
// dated lines.
#ifndef KW_TESTS_WINE_DIFFERENTIAL_BOARD_H_
#define KW_TESTS_WINE_DIFFERENTIAL_BOARD_H_

#include <string>
#include <vector>

#include "tests/support/seeded_bytes.h"

namespace differential {

enum class Kind { kFile, kReadOnlyFile, kDirectory };

struct Entry {
  std::string name;  // code page 865, below the folder the run starts in ("NODE1/FILES.LOG")
  Kind kind = Kind::kFile;
  std::string bytes;
};

struct Board {
  std::string what;
  std::vector<Entry> entries;  // a directory before what it holds
  std::vector<std::string> args;       // code page 865
  std::vector<std::string> typedArgs;  // UTF-8 as a terminal types it, before args
  std::vector<std::string> environment;
  bool wrongOption = false;  // the run ends at once, and the board is left as it was
  bool quiet = false;
};

// The logs of a board.
enum class Encoding { kCp865, kUtf8, kMixed };

struct Logs {
  std::string transfer;
  std::string caller;
  bool hasCaller = true;
  Encoding encoding = Encoding::kCp865;
};

// A few months of a board over the century's turn, a leap day and month
// ends, with dates that are none among them, Nordic names in both letter
// cases, the sysop and a guest; in code page 865, in UTF-8 or mixing both.
Logs DatedLogs(SeededBytes& bytes);

// Options of a run on the board: a period, users left out (by name and by
// file), the logs' character set, the lists as JSON and as a web page, the
// callers' report, the caller log's title, -q, -C into a folder of its own
// that the board's entries move into, and on every fifth board (by its
// number among the boards of the options) a wrong option, each in turn. The
// board's entries are all made before this.
void AddOptions(const Logs& logs, SeededBytes& bytes, int number, Board* board);

}  // namespace differential

#endif  // KW_TESTS_WINE_DIFFERENTIAL_BOARD_H_
