// TallyBatch: the counted lines of a tally pass, gathered a few at a time
// before they are counted. With many different users or files a line's
// count waits on memory twice, for its index slot and then for its record;
// with sixteen lines in hand the slots of all of them are asked for at once,
// then their records, so that the waits overlap instead of adding up. The
// lines are still counted one by one, in the order of the log.
#ifndef KW_ANALYSER_TALLY_BATCH_H_
#define KW_ANALYSER_TALLY_BATCH_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "analyser/tally_table.h"
#include "analyser/transfer_line.h"

class TallyBatch {
 public:
  // Counts one line of the key (upper-cased) into the table; hash is the key's.
  using Upsert = void (*)(const TransferFields& fields, std::string_view key, uint32_t hash, TallyTable* tally);

  TallyBatch(TallyTable* tally, Upsert upsert) : tally_(tally), upsert_(upsert) {}

  // Where the pass takes the next line's fields, so they need no copy; a
  // line that is not added leaves the place to the next.
  TransferFields* Fields() { return &lines_[static_cast<size_t>(count_)].fields; }
  // Takes the line whose fields stand in Fields() to count under its key, the
  // name as written (upper-cased here); counts the lines in hand when there
  // are enough.
  void Add(std::string_view keyAsWritten);
  // Counts the lines in hand.
  void Run();

 private:
  struct Line {
    TransferFields fields;
    char key[kUserNameMax];
    uint8_t keyLength;
    uint32_t hash;
    std::string_view Key() const { return std::string_view(key, keyLength); }
  };
  static constexpr int kLines = 16;

  TallyTable* tally_;
  Upsert upsert_;
  std::array<Line, kLines> lines_;
  int count_ = 0;
};

#endif  // KW_ANALYSER_TALLY_BATCH_H_
