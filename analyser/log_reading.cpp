// The lines a run's options leave out of its logs.
#include "analyser/log_reading.h"

#include <algorithm>

#include "analyser/support_routines.h"
#include "analyser/tally_records.h"

namespace {

constexpr int kTransferUserColumn = 30;

std::string_view WithoutBlanksAtTheEnd(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

}  // namespace

// Decoding comes before the cut, so a letter of two UTF-8 bytes counts as one character, and
// blanks are dropped after the cut, as Listed drops them from a log's name.
void ExcludedUsers::Add(std::string_view name) {
  char decoded[4 * kUserNameMax];
  std::string_view text = name;
  if (IsUtf8Text(name)) text = std::string_view(decoded, DecodeUtf8(name, decoded, kUserNameMax));
  ShortString<255> upper = UpperCase(ShortString<255>::Cut(text.substr(0, std::min<size_t>(text.size(), kUserNameMax))));
  std::string_view kept = WithoutBlanksAtTheEnd(upper.view());
  if (kept.empty()) {
    // An empty name has no first letter to mark; this flag makes Holds and MayHold skip their
    // first-letter test.
    holdsBlank_ = true;
  } else {
    firsts_[static_cast<unsigned char>(kept[0])] = true;
  }
  // Inserted in sorted place because Listed searches by halves; a name given twice is merely held
  // twice.
  names_.insert(std::lower_bound(names_.begin(), names_.end(), kept), std::string(kept));
}

bool ExcludedUsers::Listed(std::string_view upperCasedName) const {
  std::string_view name = WithoutBlanksAtTheEnd(upperCasedName);
  auto at = std::lower_bound(names_.begin(), names_.end(), name);
  return at != names_.end() && *at == name;
}

bool LogReading::CountsTransferLine(std::string_view line) {
  // The period is asked first, so a left-out user's line still widens the dates found.
  if (period.given() && !period.HoldsLineOf(line, 1)) return false;
  if (excluded.empty()) return true;
  std::string_view name = Columns(line, kTransferUserColumn, kUserNameMax);
  if (!excluded.MayHold(name)) return true;
  char upper[kUserNameMax];
  UpperCaseBytes(name.data(), name.size(), upper);
  return !excluded.Holds(std::string_view(upper, name.size()));
}
