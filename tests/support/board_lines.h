// The lines of a board's logs as the tests write them, and the one board that
// the failure tests share: transfer-log and caller-log lines in their
// columns, and a transfer log whose tallies, sorted as the reports sort them,
// the tests work out beside the program.
#ifndef KW_TESTS_SUPPORT_BOARD_LINES_H_
#define KW_TESTS_SUPPORT_BOARD_LINES_H_

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/reference_model.h"

namespace board_lines {

// A transfer-log line: date and time, type in column 13, the file name in
// columns 17-28, the user from column 30.
inline std::string Transfer(char type, const std::string& file, const std::string& user,
                            const std::string& stamp = "920314 0905") {
  std::string file12 = file;
  file12.resize(12, ' ');
  return stamp + " " + std::string(1, type) + "   " + file12 + " " + user + "\r\n";
}

inline std::string Repeat(int times, const std::string& line) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line;
  return lines;
}

// A caller-log line: the stamp in columns 3-13, the new-user mark in 18, the
// user from column 20.
inline std::string Call(const std::string& user, char mark = ' ', const std::string& stamp = "920314 0905") {
  return "  " + stamp + "    " + std::string(1, mark) + " " + user + "\r\n";
}

// Equal transfer lines, in log order.
struct TransferGroup {
  char type;
  std::string file;
  std::string user;
  int times;
};

// Thirteen uploaders U01 to U13 with 1 to 13 uploads, so that the ten passes
// of the upload sort leave places unsorted; twenty files with tied counts,
// downloaded by DL and DM, so that the fifteen passes of the files sort do
// too; and lines of the sysop, who counts nowhere.
inline std::vector<TransferGroup> SharedBoard() {
  std::vector<TransferGroup> board;
  for (int u = 1; u <= 13; ++u) board.push_back({'U', "UP.ZIP", std::string(u < 10 ? "U0" : "U") + std::to_string(u), u});
  const int downloads[] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};
  for (int f = 0; f < 20; ++f) {
    std::string file = std::string(f < 9 ? "F0" : "F") + std::to_string(f + 1) + ".ZIP";
    board.push_back({'D', file, f % 3 == 0 ? "DL" : "DM", downloads[f]});
  }
  board.push_back({'D', "F01.ZIP", "SYSOP", 4});
  board.push_back({'D', "F02.ZIP", "U07", 2});
  return board;
}

inline std::string LogOf(const std::vector<TransferGroup>& board) {
  std::string log;
  for (const TransferGroup& t : board) log += Repeat(t.times, Transfer(t.type, t.file, t.user));
  return log;
}

// Names and one count of records in order, as a scratch file holds them.
using Keys = std::vector<std::pair<std::string, int>>;

inline std::string Listing(const Keys& keys) {
  std::string text;
  for (const auto& [name, count] : keys) text += name + "(" + std::to_string(count) + ") ";
  return text;
}

// The user scratch files' records in their order, first appearance in the
// log, with their uploads or their downloads.
inline Keys UserTallies(const std::vector<TransferGroup>& board, bool uploads) {
  Keys keys;
  for (const TransferGroup& t : board) {
    if (t.user == "SYSOP") continue;
    auto it = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == t.user; });
    if (it == keys.end()) it = keys.insert(keys.end(), {t.user, 0});
    if ((t.type == 'U') == uploads) it->second += t.times;
  }
  return keys;
}

// The file scratch file's records: downloads per 12-column file name.
inline Keys FileTallies(const std::vector<TransferGroup>& board) {
  Keys keys;
  for (const TransferGroup& t : board) {
    if (t.user == "SYSOP" || t.type != 'D') continue;
    std::string name = t.file;
    name.resize(12, ' ');
    auto it = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == name; });
    if (it == keys.end()) it = keys.insert(keys.end(), {name, 0});
    it->second += t.times;
  }
  return keys;
}

// The keys as the reports' exchange sort leaves them after its first passes.
inline Keys ExchangeSorted(const Keys& keys, size_t passes) {
  std::vector<reference_model::Tally> tallies;
  for (const auto& [name, count] : keys) tallies.push_back({name, 0, count, 0});
  reference_model::ExchangeSort(&tallies, [](const reference_model::Tally& t) { return t.downloads; }, passes);
  Keys sorted;
  for (const reference_model::Tally& t : tallies) sorted.push_back({t.key, static_cast<int>(t.downloads)});
  return sorted;
}

}  // namespace board_lines

#endif  // KW_TESTS_SUPPORT_BOARD_LINES_H_
