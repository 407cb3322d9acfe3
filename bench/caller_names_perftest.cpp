// The caller-log scan's match of a line's name with the listed names, in
// nanoseconds per line (the best of a few rounds): the name taken
// upper-cased and measured, then looked up by the hash that gives each
// listed name a slot of its own, against comparing it with every listed
// name. The lines are a caller log's as the benchmark's boards have them:
// 5 000 users drawn skewed, the twenty most frequent listed, so that about
// a third of the lines are theirs.
//
// One run on the development machine (AMD EPYC, a virtual machine shared
// with other work; 2027-01-02), ns per line (SSE2 / AVX2):
//   the hash of its own slot per listed name   11.9 / 8.7
//   every listed name compared                 35.6 / 35.6
// and built with KW_PORTABLE, 18.8 against 41.0. Every caller counted, as a
// run with --callers counts them (SSE2): the table of the names' words 25.5,
// a map of the names as strings 57.9.
// and, in whole runs before the hash (lines-4x, medians of seven side by
// side), the gate of the first character and the small hash of the first
// eight characters took 0.274 s where the hash takes 0.242.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analyser/caller_log.h"
#include "analyser/caller_names.h"
#include "bench/perftest.h"

namespace {

constexpr int kLines = 1000000;
constexpr int kUsers = 5000;

const char* const kFirst[] = {"Bj\x9Brn", "\x92rlig", "Kari", "ole", "S\x9Blvi", "TROND", "\x8Fse", "Per"};
const char* const kLast[] = {"\x8Fsen", "\x9Dstby", "Nordmann", "bakke", "D\x91hlie", "LIE", "Kj\x91r", "Holm"};

std::string UserName(int k) {
  std::string name = kFirst[k % 8];
  name += ' ';
  name += kLast[(7 * k + k / 8) % 8];
  if (k >= 64) {
    name += ' ';
    name += std::to_string(k / 64);
  }
  return name.substr(0, 25);
}

std::string UpperName(int k) {
  std::string name = UserName(k);
  for (char& c : name) c = UpperCaseByte(c);
  return name;
}

template <typename Path>
int64_t CountAll(const perftest::PaddedLog& log, ListedNames* listed) {
  int64_t named = 0;
  for (std::string_view line : log.lines) {
    CallerName name;
    if (!TakeCallerName(Path{}, line, &name)) continue;
    listed->Count(name);
    ++named;
  }
  return named;
}

// Every caller counted, as a run with --callers counts them: by the table of
// the names' words (EveryCaller), or by a map of the names as strings.
int64_t CountEveryCaller(const perftest::PaddedLog& log) {
  EveryCaller every;
  for (std::string_view line : log.lines) {
    CallerName name;
    if (TakeCallerName(Sse2Lanes{}, line, &name)) every.Count(name);
  }
  return static_cast<int64_t>(every.callers().size());
}

int64_t CountEveryCallerByStrings(const perftest::PaddedLog& log) {
  std::unordered_map<std::string, size_t> index;
  std::vector<CallerCount> callers;
  for (std::string_view line : log.lines) {
    CallerName name;
    if (!TakeCallerName(Sse2Lanes{}, line, &name)) continue;
    auto [at, added] = index.try_emplace(std::string(name.view()), callers.size());
    if (added) callers.push_back({at->first, 0});
    CountOne(&callers[at->second].calls);
  }
  return static_cast<int64_t>(callers.size());
}

#if KW_VECTOR_AVX2
KW_AVX2_LOOP int64_t CountAllAvx2(const perftest::PaddedLog& log, ListedNames* listed) {
  return CountAll<Avx2Lanes>(log, listed);
}
#endif

}  // namespace

int main() {
  perftest::Random random(11);
  perftest::PaddedLog log = perftest::MakePaddedLog(kLines, [&](int) {
    std::string line = "  940101 0000      ";
    line += UserName(random.Skewed(kUsers));
    return line;
  });
  std::vector<std::string> names;
  for (int k = 0; k < 20; ++k) names.push_back(UpperName(k));
  std::vector<std::string_view> views(names.begin(), names.end());
  std::printf("| per line | path | ns |\n|---|---|---|\n");
  for (ListedNames::Match match : {ListedNames::Match::kHashed, ListedNames::Match::kEveryName}) {
    const char* what = match == ListedNames::Match::kHashed ? "the hash: a slot for each listed name"
                                                             : "every listed name compared";
    perftest::Row(what, KW_VECTOR_SSE2 ? "SSE2" : "byte by byte", perftest::BestSeconds(5, [&] {
      ListedNames listed(views, match);
      perftest::Keep(CountAll<Sse2Lanes>(log, &listed));
    }), kLines);
#if KW_VECTOR_AVX2
    if (BestVectorPath() == VectorPath::kAvx2) {
      perftest::Row(what, "AVX2", perftest::BestSeconds(5, [&] {
        ListedNames listed(views, match);
        perftest::Keep(CountAllAvx2(log, &listed));
      }), kLines);
    }
#endif
  }
  perftest::Row("every caller: the table of the names' words", KW_VECTOR_SSE2 ? "SSE2" : "byte by byte",
                perftest::BestSeconds(5, [&] { perftest::Keep(CountEveryCaller(log)); }), kLines);
  perftest::Row("every caller: a map of the names as strings", KW_VECTOR_SSE2 ? "SSE2" : "byte by byte",
                perftest::BestSeconds(5, [&] { perftest::Keep(CountEveryCallerByStrings(log)); }), kLines);
  return 0;
}
