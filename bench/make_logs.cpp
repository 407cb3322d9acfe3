// Writes a board's transfer log (FILES.LOG) and caller log (ACTIVITY.LOG) of
// a chosen size into a directory, for timing KW_TALLY. The logs have the
// board's exact column layouts and CR LF line ends. Popularity is skewed as
// on a real board: the k-th most popular user or file is drawn about k times
// more rarely than the first, so a few account for most lines. The sysop
// transfers and calls too, some lines carry a lower-case type or one of no
// counted kind, and names come in mixed case with the Nordic letters. Seeded:
// the same arguments give the same files, byte for byte.
//
//   make_logs DIR LINES USERS FILES [--downloads=PERCENT] [--calls=LINES] [--seed=N]
//
// Every one of the USERS users appears in the transfer log and every one of
// the FILES files is downloaded at least once (when LINES allows), so the
// counts of different users and files are the ones asked for. PERCENT
// (default 75) is the share of download lines; the caller log has LINES lines
// unless --calls says otherwise. Lines are built straight into a large
// buffer, so a gigabyte takes seconds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// splitmix64: small, fast, and the same numbers on every machine.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
  int Percent() { return static_cast<int>(Next() % 100); }

 private:
  uint64_t state_;
};

// Draws 0..n-1 with weight about 1/(k+1), by inverting the continuous
// 1/x law on [1, n+1): one exp per draw instead of a search of a table.
class Skewed {
 public:
  explicit Skewed(int n) : n_(n), logRange_(std::log(static_cast<double>(n) + 1)) {}
  int operator()(Random& random) const {
    int k = static_cast<int>(std::exp(random.Unit() * logRange_)) - 1;
    return std::clamp(k, 0, n_ - 1);
  }

 private:
  int n_;
  double logRange_;
};

const char* const kFirst[] = {"Bj\x9Brn", "\x92rlig", "Kari", "ole",   "S\x9Blvi", "TROND",
                              "\x8F" "se", "Per",    "Lars", "Marit", "jens",     "Anne"};
const char* const kLast[] = {"\x8F" "sen", "\x9D" "stby", "Nordmann", "bakke", "D\x91hlie", "LIE",
                             "Kj\x91r",    "Holm",        "S\x91ther", "M\x9Bller", "Berg"};
const char* const kExtensions[] = {".ZIP", ".ARJ", ".EXE", ".LZH", ".TXT", ".GIF"};
constexpr int kFirstCount = sizeof kFirst / sizeof kFirst[0];
constexpr int kLastCount = sizeof kLast / sizeof kLast[0];
constexpr int kPairs = kFirstCount * kLastCount;

// User k's name, different for every k also after upper-casing. The last
// name is stepped with k so that the most popular users do not all share one.
std::string UserName(int k) {
  std::string name = kFirst[k % kFirstCount];
  name += ' ';
  name += kLast[(7 * k + k / kFirstCount) % kLastCount];
  if (k >= kPairs) {
    name += ' ';
    name += std::to_string(k / kPairs);
  }
  return name.substr(0, 25);
}

// File k's name in its 12 columns, in lower case for every third file.
std::string FileName(int k) {
  std::string name = "F";
  name += std::to_string(k);
  name += kExtensions[k % 6];
  if (k % 3 == 0) {
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  name.resize(12, ' ');
  return name;
}

// The logs span about eight years from 1 January 1994, in 30-day months;
// line n of a log of count lines falls on day n * kDays / count, its times
// rising through the day.
constexpr long kDays = 3000;

class Stamps {
 public:
  explicit Stamps(long count) : count_(std::max(count, 1L)) {}

  // The date YYMMDD, a blank and the time HHMM of line n.
  void Append(std::string* out, long n) {
    long day = n * kDays / count_;
    if (day != day_) {
      day_ = day;
      int year = static_cast<int>((94 + day / 360) % 100), month = static_cast<int>(1 + day / 30 % 12);
      int date = static_cast<int>(1 + day % 30);
      Digits(date_, year);
      Digits(date_ + 2, month);
      Digits(date_ + 4, date);
    }
    long minute = n * kDays % count_ * 1440 / count_;
    char time[4];
    Digits(time, static_cast<int>(minute / 60));
    Digits(time + 2, static_cast<int>(minute % 60));
    out->append(date_, 6);
    *out += ' ';
    out->append(time, 4);
  }

 private:
  static void Digits(char* out, int value) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
  }

  long count_;
  long day_ = -1;
  char date_[6] = {};
};

// A file written through a large buffer.
class LogWriter {
 public:
  explicit LogWriter(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) { buffer_.reserve(kSize); }
  ~LogWriter() {
    if (file_) std::fclose(file_);
  }
  std::string* line() { return &buffer_; }
  bool Flush(bool always) {
    if (!file_ || (!always && buffer_.size() < kSize - 512)) return file_ != nullptr;
    bool ok = std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size();
    buffer_.clear();
    return ok;
  }
  bool Close() {
    bool ok = Flush(true) && std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }

 private:
  static constexpr size_t kSize = 4 << 20;
  FILE* file_;
  std::string buffer_;
};

struct Options {
  std::string dir;
  long lines = 0;
  int users = 0;
  int files = 0;
  int downloadPercent = 75;
  long calls = -1;
  uint64_t seed = 865;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  if (argc < 5) return false;
  options->dir = argv[1];
  options->lines = std::atol(argv[2]);
  options->users = std::atoi(argv[3]);
  options->files = std::atoi(argv[4]);
  for (int i = 5; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&](std::string_view name) { return arg.substr(0, name.size()) == name ? argv[i] + name.size() : nullptr; };
    if (const char* v = value("--downloads=")) options->downloadPercent = std::atoi(v);
    else if (const char* v2 = value("--calls=")) options->calls = std::atol(v2);
    else if (const char* v3 = value("--seed=")) options->seed = std::strtoull(v3, nullptr, 10);
    else return false;
  }
  if (options->calls < 0) options->calls = options->lines;
  return options->lines >= 0 && options->users >= 1 && options->files >= 1 && options->downloadPercent >= 0 &&
         options->downloadPercent <= 100;
}

// The transfer type of a line: downloads at the asked share (one in twenty
// written in lower case), 3 of every 100 lines of no counted kind, uploads
// the rest.
char TransferKind(Random& random, int downloadPercent) {
  int roll = random.Percent();
  if (roll < downloadPercent) return roll % 20 == 7 ? 'd' : 'D';
  return roll >= 97 ? 'X' : 'U';
}

bool WriteTransfers(const Options& o, const std::vector<std::string>& users, const std::vector<std::string>& files,
                    Random& random) {
  LogWriter log(o.dir + "/FILES.LOG");
  Skewed pickUser(o.users), pickFile(o.files);
  Stamps stamps(o.lines);
  for (long n = 0; n < o.lines; ++n) {
    // The first lines bring in every user and every file once, as downloads
    // by users other than the sysop, so every file is counted.
    bool introducing = n < std::max(o.users, o.files);
    int user = n < o.users ? static_cast<int>(n) : pickUser(random);
    int file = n < o.files ? static_cast<int>(n) : pickFile(random);
    char kind = introducing ? 'D' : TransferKind(random, o.downloadPercent);
    bool sysop = !introducing && random.Percent() < 3;

    std::string* line = log.line();
    stamps.Append(line, n);
    *line += ' ';
    *line += kind;
    *line += "   ";
    *line += files[static_cast<size_t>(file)];
    *line += ' ';
    *line += sysop ? "Sysop" : users[static_cast<size_t>(user)];
    *line += "\r\n";
    if (!log.Flush(false)) return false;
  }
  return log.Close();
}

// Callers are drawn with the same popularity as transfers; 3 in 100 calls
// are the sysop's, 5 in 100 a new user's (marked "*" in column 18).
bool WriteCalls(const Options& o, const std::vector<std::string>& users, Random& random) {
  LogWriter log(o.dir + "/ACTIVITY.LOG");
  Skewed pickUser(o.users);
  Stamps stamps(o.calls);
  for (long n = 0; n < o.calls; ++n) {
    int roll = random.Percent();
    std::string* line = log.line();
    *line += "  ";
    stamps.Append(line, n);
    *line += "    ";
    *line += roll >= 3 && roll < 8 ? '*' : ' ';
    *line += ' ';
    *line += roll < 3 ? "SYSOP" : users[static_cast<size_t>(pickUser(random))];
    *line += "\r\n";
    if (!log.Flush(false)) return false;
  }
  return log.Close();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr, "usage: make_logs DIR LINES USERS FILES [--downloads=PERCENT] [--calls=LINES] [--seed=N]\n");
    return 2;
  }
  std::vector<std::string> users, files;
  for (int k = 0; k < options.users; ++k) users.push_back(UserName(k));
  for (int k = 0; k < options.files; ++k) files.push_back(FileName(k));
  Random random(options.seed);
  if (!WriteTransfers(options, users, files, random) || !WriteCalls(options, users, random)) {
    std::fprintf(stderr, "make_logs: cannot write into %s\n", options.dir.c_str());
    return 1;
  }
  return 0;
}
