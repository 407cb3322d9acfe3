// The trace of a top-ten sort in the file DEBUG, written only by a build with
// debugTrace on: a line before every comparison, a line after every
// exchange, and the records taken into the table. Its operations are not
// tested one by one; a failure among them is kept until the report's next
// tested operation takes it.
#ifndef KW_ANALYSER_SORT_TRACE_H_
#define KW_ANALYSER_SORT_TRACE_H_

#include <cstdint>
#include <string_view>

#include "analyser/exchange_sort.h"
#include "analyser/tally_records.h"
#include "platform/short_string.h"
#include "platform/text_file.h"

// "x = " place i + 1, A's name, kind and downloads, then "y = " the same for
// place j + 1 and B. The counts shown are the downloads in both modes.
ShortString<255> TraceComparisonLine(int32_t i, const UserTally& a, int32_t j, const UserTally& b);
// A record taken into the table: its name in 25 columns and its downloads.
ShortString<255> TraceChoiceLine(const UserTally& entry);

class SortTrace : public ExchangeSortObserver {
 public:
  // Creates DEBUG, emptying an earlier one; until then the trace writes nothing.
  void Create();
  void WriteLine(std::string_view text = {});
  void Comparing(int32_t i, const RecordBytes& a, int32_t j, const RecordBytes& b) override;
  void Exchanged() override;
  void Close();
  // True when a trace operation failed since the last call.
  bool TakeFailure();

 private:
  void Check(bool result);

  TextWriter file_;
  bool active_ = false;
  bool failed_ = false;
};

#endif  // KW_ANALYSER_SORT_TRACE_H_
