// Writes a board's transfer log (FILES.LOG) and caller log (ACTIVITY.LOG) of
// a chosen size into a directory, for timing KW_TALLY. The logs have the
// board's exact column layouts and CR LF line ends; popularity is skewed
// (a few users and files account for most lines), the sysop transfers and
// calls too, and names come in mixed case with the Nordic letters. Seeded:
// the same arguments give the same files.
//
//   make_logs DIR LINES USERS FILES [SEED]
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Draws 0..n-1 with weight 1/(k+1): the k-th most popular is k times rarer.
class Skewed {
 public:
  explicit Skewed(int n) : cumulative_(static_cast<size_t>(n)) {
    double sum = 0;
    for (int k = 0; k < n; ++k) cumulative_[static_cast<size_t>(k)] = sum += 1.0 / (k + 1);
  }
  int operator()(std::mt19937& random) const {
    double at = std::uniform_real_distribution<double>(0, cumulative_.back())(random);
    return static_cast<int>(std::lower_bound(cumulative_.begin(), cumulative_.end(), at) - cumulative_.begin());
  }

 private:
  std::vector<double> cumulative_;
};

const char* const kFirst[] = {"Bj\x9Brn", "\x92rlig", "Kari", "ole", "S\x9Blvi", "TROND", "\x8F" "se", "Per",
                              "Lars", "Marit", "jens", "Anne"};
const char* const kLast[] = {"\x8F" "sen", "\x9D" "stby", "Nordmann", "bakke", "D\x91hlie", "LIE", "Kj\x91r",
                             "Holm", "S\x91ther", "M\x9Bller", "Berg"};
const char* const kExtensions[] = {".ZIP", ".ARJ", ".EXE", ".LZH", ".TXT", ".GIF"};

constexpr int kFirstCount = sizeof kFirst / sizeof kFirst[0];
constexpr int kLastCount = sizeof kLast / sizeof kLast[0];

std::string UserName(int k) {
  std::string name = kFirst[k % kFirstCount];
  name += ' ';
  name += kLast[k / kFirstCount % kLastCount];
  if (k >= kFirstCount * kLastCount) {
    name += ' ';
    name += std::to_string(k / (kFirstCount * kLastCount));
  }
  return name.substr(0, 25);
}

std::string FileName(int k) {
  std::string name = "F";
  name += std::to_string(k);
  name += kExtensions[k % 6];
  if (k % 3 == 0) std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  name.resize(12, ' ');
  return name;
}

// Day d of the log as YYMMDD, from 1 January 1994.
std::string Date(int d) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d%02d%02d", 94 + d / 360, 1 + d / 30 % 12, 1 + d % 30);
  return text;
}

std::string Time(int minutes) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d%02d", minutes / 60 % 24, minutes % 60);
  return text;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  for (const std::string& line : lines) std::fputs(line.c_str(), file);
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: make_logs DIR LINES USERS FILES [SEED]\n");
    return 2;
  }
  std::string dir = argv[1];
  long lines = std::atol(argv[2]);
  int users = std::atoi(argv[3]);
  int files = std::atoi(argv[4]);
  std::mt19937 random(argc > 5 ? static_cast<unsigned>(std::atol(argv[5])) : 865u);
  Skewed pickUser(users);
  Skewed pickFile(files);
  std::uniform_int_distribution<int> percent(0, 99);

  // Every user and file turns up at least once, so the counts of different
  // users and files are the ones asked for.
  std::vector<std::string> transfers;
  transfers.reserve(static_cast<size_t>(lines));
  for (long n = 0; n < lines; ++n) {
    int day = static_cast<int>(n * 3000 / std::max(lines, 1L));
    int user = n < users ? static_cast<int>(n) : pickUser(random);
    int file = n < files ? static_cast<int>(n) : pickFile(random);
    int roll = percent(random);
    char kind = roll < 75 ? 'D' : roll < 95 ? 'U' : roll < 97 ? 'd' : 'X';
    std::string name = roll % 40 == 1 ? "Sysop" : UserName(user);
    std::string line = Date(day);
    line += ' ';
    line += Time(static_cast<int>(n % 1440));
    line += ' ';
    line += kind;
    line += "   ";
    line += FileName(file);
    line += ' ';
    line += name;
    line += "\r\n";
    transfers.push_back(std::move(line));
  }

  std::vector<std::string> calls;
  long callCount = std::max(lines / 2, 1L);
  calls.reserve(static_cast<size_t>(callCount));
  for (long n = 0; n < callCount; ++n) {
    int day = static_cast<int>(n * 3000 / callCount);
    int roll = percent(random);
    std::string name = roll < 3 ? "SYSOP" : UserName(pickUser(random));
    char mark = roll >= 3 && roll < 8 ? '*' : ' ';
    std::string line = "  ";
    line += Date(day);
    line += ' ';
    line += Time(static_cast<int>(n * 7 % 1440));
    line += "    ";
    line += mark;
    line += ' ';
    line += name;
    line += "\r\n";
    calls.push_back(std::move(line));
  }

  if (!WriteLines(dir + "/FILES.LOG", transfers) || !WriteLines(dir + "/ACTIVITY.LOG", calls)) {
    std::fprintf(stderr, "make_logs: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
