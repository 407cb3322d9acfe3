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

void ExcludedUsers::Add(std::string_view name) {
  char decoded[4 * kUserNameMax];
  std::string_view text = name;
  if (IsUtf8Text(name)) text = std::string_view(decoded, DecodeUtf8(name, decoded, kUserNameMax));
  ShortString<255> upper = UpperCase(ShortString<255>::Cut(text.substr(0, std::min<size_t>(text.size(), kUserNameMax))));
  names_.emplace_back(WithoutBlanksAtTheEnd(upper.view()));
}

bool ExcludedUsers::Holds(std::string_view upperCasedName) const {
  std::string_view name = WithoutBlanksAtTheEnd(upperCasedName);
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

bool LogReading::CountsTransferLine(std::string_view line) {
  if (period.given() && !period.HoldsLineOf(line, 1)) return false;
  if (excluded.empty()) return true;
  char upper[kUserNameMax];
  std::string_view name = Columns(line, kTransferUserColumn, kUserNameMax);
  UpperCaseBytes(name.data(), name.size(), upper);
  return !excluded.Holds(std::string_view(upper, name.size()));
}
