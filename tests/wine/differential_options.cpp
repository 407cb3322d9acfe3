// The options of the differential boards, drawn from the seed, and the
// dated logs they are mostly run on.
#include <algorithm>
#include <string>
#include <vector>

#include "common/cp865_unicode.h"
#include "tests/support/board_lines.h"
#include "tests/wine/differential_board.h"

namespace differential {

namespace {

using board_lines::Call;
using board_lines::Transfer;

// The days of the logs: over the century's turn, February of a leap year,
// month ends, the last day of 2079 and the first of 1980 (the two ends of
// the logs' two-digit years), and dates that are none.
const std::vector<std::string> kDates = {"991230", "991231", "000101", "000102", "000131", "000201", "000228",
                                         "000229", "000301", "260131", "260201", "260228", "260301", "791231",
                                         "800101", "000230", "991332", "      ", "26O131"};
const std::vector<std::string> kUsers = {
    "BJ\x9DRN \x8F" "SEN", "bj\x9Brn \x86sen", "\x92RLIG \x9D" "STBY", "OLE BAKKE", "ole bakke   ", "KARI NORDMANN",
    "S\x9DLVI D\x92HLIE",  "GUEST",           "CO-SYSOP",              "SYSOP",     "TROND LIE",    "TOM & JERRY",
    "<B>BOLD</B>"};
const std::vector<std::string> kFiles = {"TROLLJKT.ZIP", "\x8FRET.ZIP", "PAKK204.EXE", "FJORD.GIF", "KRYSORD.ZIP",
                                         "SAMBAND3.ZIP"};

// A period's ends, and the months.
const std::vector<std::string> kPeriodDays = {"991231", "000101", "000131", "000201", "000228",
                                              "000229", "260131", "260201", "260301"};
const std::vector<std::string> kMonths = {"9912", "0001", "0002", "2601", "2602", "7912", "8001"};

// Users left out, as the sysop gives them in code page 865 and as a
// terminal types them.
const std::vector<std::string> kLeftOut = {"BJ\x9DRN \x8F" "SEN", "bj\x9Brn \x86sen", "OLE BAKKE   ",
                                           "Kari Nordmann",      "GUEST",             "co-sysop",
                                           "NOBODY HERE",        std::string(30, 'X'), "<b>bold</b>"};
const std::vector<std::string> kTypedLeftOut = {"bjørn åsen", "Ærlig Østby", "sølvi dæhlie", "Guest"};

const std::vector<std::string> kTitles = {"NODES 1-4", "\x8FLESUND BBS", std::string(300, 'T'), "TOM & JERRY <I>",
                                          "SAY \"HI\" \\ THERE", ""};
const std::vector<std::string> kTypedTitles = {"Nodes 1–4, Ålesund", "Bjørn’s board €"};

// Each gives one clear line on standard error and touches nothing.
const std::vector<std::vector<std::string>> kWrongOptions = {
    {"--since=261399"}, {"--month=2613"}, {"--days=0"}, {"--days=-3", "--until=260301"},
    {"--since=260201", "--until=260101"}, {"--since=791231", "--until=800101"}, {"--month=0002", "--days=3"},
    {"--log-charset=latin1"}, {"--frobnicate"}, {"--json="}, {"--html=PAGES/"}, {"--caller-log-title=\x1B[2J"},
    {"--exclude-file=NONE.TXT"}, {"--exclude-file=UTEL\x9DTT.TXT"}, {"--exclude-file=LEFTOUT.DIR"},
    {"--exclude-file=CON"}, {"-C", "NOWHERE"}, {"-C", "\x8FSEN"}, {"-C", "NOTADIR.TXT"}, {"-C", "NUL"},
    {"--until"}, {"-C"}};

// The date's place in time: 80-99 are 1980-1999, 00-79 2000-2079.
std::string InOrder(const std::string& date) { return (date < "80" ? "20" : "19") + date; }

// The option with its value joined by "=" or as the next argument.
void AddValued(SeededBytes& bytes, const std::string& name, const std::string& value, std::vector<std::string>* args) {
  if (bytes.OneIn(3)) {
    args->push_back(name);
    args->push_back(value);
  } else {
    args->push_back(name + "=" + value);
  }
}

void AddPeriod(SeededBytes& bytes, std::vector<std::string>* args) {
  switch (bytes.Below(5)) {
    case 0: {
      std::string a = bytes.Pick(kPeriodDays);
      std::string b = bytes.Pick(kPeriodDays);
      if (InOrder(a) > InOrder(b)) std::swap(a, b);
      AddValued(bytes, "--since", a, args);
      AddValued(bytes, "--until", b, args);
      break;
    }
    case 1: AddValued(bytes, "--month", bytes.Pick(kMonths), args); break;
    case 2:  // --days counts back from today without --until
      AddValued(bytes, "--days", std::to_string(1 + bytes.Below(60)), args);
      AddValued(bytes, "--until", bytes.Pick(kPeriodDays), args);
      break;
    case 3: AddValued(bytes, "--since", bytes.Pick(kPeriodDays), args); break;
    default: AddValued(bytes, "--until", bytes.Pick(kPeriodDays), args); break;
  }
}

// One name a line, blank lines and trailing blanks among them, in code page
// 865 or as an editor writes UTF-8.
Entry ExclusionFile(SeededBytes& bytes, const std::string& name) {
  std::string text;
  const char* end = bytes.OneIn(2) ? "\r\n" : "\n";
  for (int i = 1 + bytes.Below(3); i > 0; --i) text += bytes.Pick(kLeftOut) + (bytes.OneIn(4) ? end : "") + end;
  return {name, Kind::kFile, bytes.OneIn(2) ? Cp865ToUtf8(text) : text};
}

void AddExclusions(SeededBytes& bytes, Board* board) {
  if (bytes.OneIn(2)) {
    for (int i = 1 + bytes.Below(2); i > 0; --i) AddValued(bytes, "--exclude", bytes.Pick(kLeftOut), &board->args);
  }
  if (bytes.OneIn(3)) board->typedArgs.push_back("--exclude=" + bytes.Pick(kTypedLeftOut));
  if (bytes.OneIn(2)) {
    bool nordic = bytes.OneIn(2);
    std::string name = nordic ? "UTEL\x9DTT.TXT" : "LEFTOUT.TXT";
    board->entries.push_back(ExclusionFile(bytes, name));
    // In lower case too, as the board's names are found.
    std::string given = !bytes.OneIn(4) ? name : nordic ? "utel\x9Btt.txt" : "leftout.txt";
    AddValued(bytes, "--exclude-file", given, &board->args);
  }
}

// The character set the logs are read in: mostly the one they are in, now
// and then another, which both builds must decode alike.
void AddCharset(const Logs& logs, SeededBytes& bytes, std::vector<std::string>* args) {
  std::string charset;
  switch (logs.encoding) {
    case Encoding::kUtf8: charset = bytes.OneIn(2) ? "utf-8" : "auto"; break;
    case Encoding::kMixed: charset = bytes.OneIn(4) ? "utf-8" : "auto"; break;
    case Encoding::kCp865:
      if (bytes.OneIn(3)) charset = bytes.Pick(std::vector<std::string>{"cp865", "auto", "utf-8"});
      break;
  }
  if (!charset.empty()) AddValued(bytes, "--log-charset", charset, args);
}

// The lists for scripts and the web; the time zone of a run that writes
// one, so that its offset from UTC is the zone's in either half of the year.
void AddLists(SeededBytes& bytes, bool inFolder, Board* board) {
  bool files = false;
  if (bytes.OneIn(2)) board->args.push_back("--callers");
  if (bytes.OneIn(2)) {
    std::string json = bytes.Pick(std::vector<std::string>{"LISTS.JSON", "lists.json", "WWW/TOP.JSON", "T\x9DP.JSON"});
    AddValued(bytes, "--json", json, &board->args);
    files = true;
  }
  if (bytes.OneIn(2)) {
    std::string html = inFolder && bytes.OneIn(3) ? "../BULLETIN.HTM" : bytes.OneIn(2) ? "TOP.HTM" : "WWW/TOP.HTM";
    AddValued(bytes, "--html", html, &board->args);
    files = true;
  }
  if (files && !bytes.OneIn(6)) board->entries.push_back({"WWW", Kind::kDirectory, ""});  // else no folder to write in
  if (bytes.OneIn(3)) {
    if (bytes.OneIn(3)) {
      board->typedArgs.push_back("--caller-log-title=" + bytes.Pick(kTypedTitles));
    } else {
      AddValued(bytes, "--caller-log-title", bytes.Pick(kTitles), &board->args);
    }
  }
  if (files) {
    board->environment = {"TZ=" + bytes.Pick(std::vector<std::string>{"Europe/Oslo", "Australia/Sydney",
                                                                        "America/St_Johns", "UTC"})};
  }
}

// What an earlier run of the lists left, in the way of this one.
void AddEarlierLists(SeededBytes& bytes, Board* board) {
  const std::vector<Entry> earlier = {
      {"KW_CALL10.TXT", Kind::kFile, "the old callers\r\n"}, {"KW_CALL10.TXT", Kind::kReadOnlyFile, "kept\r\n"},
      {"KW_CALL10.TXT", Kind::kDirectory, ""},                {"KW_CALL10.NEW", Kind::kFile, "half a report"},
      {"LISTS.JSON", Kind::kFile, "{\"old\": true}\n"},        {"LISTS.JSON", Kind::kReadOnlyFile, "{}\n"},
      {"LISTS.JSON", Kind::kDirectory, ""},                   {"LISTS.JSON.NEW", Kind::kFile, "{"},
      {"TOP.HTM", Kind::kFile, "<p>old</p>\n"}};
  Entry entry = bytes.Pick(earlier);
  bool taken = std::any_of(board->entries.begin(), board->entries.end(),
                           [&](const Entry& e) { return e.name == entry.name; });
  if (!taken) board->entries.push_back(entry);
}

// The board's entries into the folder that -C names, its folders first.
void MoveIntoFolder(const std::string& folder, Board* board) {
  std::vector<Entry> moved;
  for (size_t slash = folder.find('/');; slash = folder.find('/', slash + 1)) {
    moved.push_back({folder.substr(0, slash), Kind::kDirectory, ""});
    if (slash == std::string::npos) break;
  }
  for (Entry entry : board->entries) {
    entry.name = folder + "/" + entry.name;
    moved.push_back(entry);
  }
  board->entries = moved;
}

}  // namespace

Logs DatedLogs(SeededBytes& bytes) {
  Logs logs;
  logs.encoding = static_cast<Encoding>(bytes.Below(3));
  auto encoded = [&](const std::string& line) {
    bool utf8 = logs.encoding == Encoding::kUtf8 || (logs.encoding == Encoding::kMixed && bytes.OneIn(2));
    return utf8 ? Cp865ToUtf8(line) : line;
  };
  const std::vector<std::string> times = {"0000", "0905", "2359"};
  int lines = 30 + bytes.Below(250);
  for (int i = 0; i < lines; ++i) {
    std::string stamp = bytes.Pick(kDates) + " " + bytes.Pick(times);
    logs.transfer += encoded(Transfer(bytes.Below(4) ? 'D' : 'U', bytes.Pick(kFiles), bytes.Pick(kUsers), stamp));
  }
  for (int i = 0; i < lines / 2; ++i) {
    std::string stamp = bytes.Pick(kDates) + " " + bytes.Pick(times);
    logs.caller += encoded(Call(bytes.Pick(kUsers), bytes.OneIn(7) ? '*' : ' ', stamp));
  }
  return logs;
}

void AddOptions(const Logs& logs, SeededBytes& bytes, int number, Board* board) {
  std::vector<std::string> dosArguments = board->args;
  std::string folder;
  if (bytes.OneIn(4)) folder = bytes.Pick(std::vector<std::string>{"NODE1", "BJ\x9DRN", "NODE 2", "BBS/NODE3"});
  if (bytes.OneIn(2)) AddPeriod(bytes, &board->args);
  if (bytes.OneIn(2)) AddExclusions(bytes, board);
  AddCharset(logs, bytes, &board->args);
  AddLists(bytes, !folder.empty(), board);
  if (bytes.OneIn(3)) AddEarlierLists(bytes, board);
  if (bytes.OneIn(4)) {
    board->args.push_back(bytes.OneIn(2) ? "-q" : "--quiet");
    board->quiet = true;
  }
  if (!folder.empty()) {
    if (bytes.OneIn(2)) {
      board->args.insert(board->args.begin(), {"-C", folder});
    } else {
      board->args.push_back("-C" + folder);
    }
  }
  if (number % 5 == 0) {  // every wrong option on a few boards
    board->entries.push_back({"NOTADIR.TXT", Kind::kFile, "a file\r\n"});
    board->entries.push_back({"LEFTOUT.DIR", Kind::kDirectory, ""});
    const std::vector<std::string>& wrong = kWrongOptions[static_cast<size_t>(number / 5) % kWrongOptions.size()];
    board->args.insert(board->args.end(), wrong.begin(), wrong.end());  // last: some lack their value
    board->wrongOption = true;
  }
  if (board->args == dosArguments && board->typedArgs.empty()) board->args.push_back("--callers");
  if (!folder.empty()) MoveIntoFolder(folder, board);
  board->what += ", run with";
  for (const std::string& a : board->typedArgs) board->what += " [" + a + "]";
  for (const std::string& a : board->args) board->what += " [" + a.substr(0, 30) + "]";
}

}  // namespace differential
