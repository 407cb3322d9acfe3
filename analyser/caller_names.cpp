// Making the list of the names whose calls are counted: the keys of the
// slots' hash drawn until every listed name has a slot of its own.
#include "analyser/caller_names.h"

#include "analyser/support_routines.h"

namespace {

constexpr int kDraws = 256;  // each draw of keys separates twenty names about half the time

uint64_t SplitMix(uint64_t* state) {
  uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A listed name as the name of a line that holds it.
CallerName NameOf(std::string_view text) {
  CallerName name;
  name.length = std::min<size_t>(text.size(), kUserNameMax);
  std::memcpy(name.words, text.data(), name.length);
  return name;
}

}  // namespace

ListedNames::ListedNames(const std::vector<std::string_view>& names, Match match) {
  std::vector<CallerName> different;
  for (std::string_view text : names) {
    CallerName name = NameOf(text);
    auto same = std::find_if(different.begin(), different.end(), [&](const CallerName& other) {
      return other.view() == name.view();
    });
    slotOfName_.push_back(static_cast<size_t>(same - different.begin()));
    if (same == different.end()) different.push_back(name);
  }
  if (match == Match::kHashed && different.size() <= kMostHashed) {
    uint64_t seed = 0;
    for (int draw = 0; draw < kDraws && !hashed_; ++draw) {
      for (uint64_t& key : keys_) key = SplitMix(&seed);
      hashed_ = Separates(different);
    }
  }
  if (hashed_) {
    slots_.assign(size_t{1} << kSlotBits, Slot{});
    for (size_t& slot : slotOfName_) slot = SlotOf(different[slot]);
  } else {
    slots_.assign(different.size(), Slot{});
  }
  for (size_t n = 0; n < names.size(); ++n) {
    const CallerName& name = NameOf(names[n]);
    Slot& slot = slots_[slotOfName_[n]];
    std::memcpy(slot.words, name.words, sizeof slot.words);
    slot.length = name.length;
  }
}

bool ListedNames::Separates(const std::vector<CallerName>& names) {
  std::vector<bool> taken(size_t{1} << kSlotBits);
  for (const CallerName& name : names) {
    size_t slot = SlotOf(name);
    if (taken[slot]) return false;
    taken[slot] = true;
  }
  return true;
}

int32_t ListedNames::CallsOf(size_t listed) const {
  return static_cast<int32_t>(std::min<int64_t>(slots_[slotOfName_[listed]].calls, kCountMax));
}
