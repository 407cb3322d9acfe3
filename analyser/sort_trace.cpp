// The sort trace in DEBUG.
#include "analyser/sort_trace.h"

#include "analyser/number_text.h"
#include "analyser/run_files.h"
#include "analyser/support_routines.h"

namespace {

// Builds the trace's lines and sends them through one TextWriter, which takes nothing until Create
// has run. Failed operations set failed_, which outlives Close and stays set until TakeFailure
// reads and clears it.
ShortString<255> TracedPlace(int32_t place) {
  ShortString<2> number = NumberText(place + 1);
  return PadLeft(number, 2, ' ');
}

// Padding never shortens: a count of 7 takes three columns, 1234 takes four, and a name longer
// than 20 characters moves the kind and count to the right.
ShortString<255> TracedRecord(const UserTally& tally) {
  ShortString<255> text = PadRight(tally.userName, 20, ' ');
  text += ' ';
  text += static_cast<char>(tally.kind);
  text += PadLeft(NumberText(tally.downloads), 3, ' ');
  return text;
}

}  // namespace

ShortString<255> TraceComparisonLine(int32_t i, const UserTally& a, int32_t j, const UserTally& b) {
  ShortString<255> line = "x = ";
  line += TracedPlace(i);
  line += "  ";
  line += TracedRecord(a);
  line += "     y = ";
  line += TracedPlace(j);
  line += "  ";
  line += TracedRecord(b);
  return line;
}

ShortString<255> TraceChoiceLine(const UserTally& entry) {
  return PadRight(entry.userName, 25, ' ') + PadLeft(NumberText(entry.downloads), 3, ' ');
}

void SortTrace::Create() {
  // Stays set even if the creation fails, so later lines are still tried and Close still reaches
  // the writer.
  active_ = true;
  Check(file_.Create(kTraceName));
}

void SortTrace::WriteLine(std::string_view text) {
  if (active_) Check(file_.WriteLine(text));
}

void SortTrace::Comparing(int32_t i, const RecordBytes& a, int32_t j, const RecordBytes& b) {
  WriteLine(TraceComparisonLine(i, DecodeUserTally(a), j, DecodeUserTally(b)).view());
}

void SortTrace::Exchanged() { WriteLine("*** Users swapped ***"); }

void SortTrace::Close() {
  if (active_) Check(file_.Close());
  // Further lines are dropped until Create runs again.
  active_ = false;
}

bool SortTrace::TakeFailure() {
  bool failed = failed_;
  failed_ = false;
  return failed;
}

void SortTrace::Check(bool result) {
  if (!result) failed_ = true;
}
