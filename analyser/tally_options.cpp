// Reading KW_TALLY's options: a long option takes its value after "=" or as
// the next argument, -C its directory joined to it or as the next one.
#include "analyser/tally_options.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

// Turns the argument list into TallyOptions and the remaining DOS arguments in one pass from left
// to right. Every option that needs a value gets it through TakeValue, except -C, which the loop
// handles itself. The four period options are only collected as text in Given, because they depend
// on each other; MakePeriod checks and combines them after the loop, so their order does not
// matter. The first error ends the parse with its message in error.
struct Given {
  std::optional<std::string> since, until, month, days;
};

// The caller has already matched name at the front of the argument, so only the character after it
// decides. In the second form *at moves onto the value, and the caller's loop then steps past it.
// The next argument is taken whatever it looks like: "--exclude --quiet" gives the value
// "--quiet".
bool TakeValue(const std::vector<std::string>& arguments, size_t* at, std::string_view name, std::string* value,
               std::string* error) {
  std::string_view argument = arguments[*at];
  if (argument.size() > name.size() && argument[name.size()] == '=') {
    *value = std::string(argument.substr(name.size() + 1));
    return true;
  }
  if (*at + 1 >= arguments.size()) {
    *error = std::string(name) + ": a value is needed";
    return false;
  }
  *value = arguments[++*at];
  return true;
}

// The text must hold a value, since it is dereferenced unchecked; MakePeriod tests each option
// first.
bool Date(const std::optional<std::string>& text, const char* option, DayNumber* day, std::string* error) {
  if (ParseLogDate(*text, day)) return true;
  *error = std::string(option) + ": " + *text + " is not a date YYMMDD";
  return false;
}

// The period the given options name, checked as a whole.
bool MakePeriod(const Given& given, DayNumber today, LogPeriod* period, std::string* error) {
  // Without a period option *period keeps what the caller put there.
  if (!given.since && !given.until && !given.month && !given.days) return true;
  if (given.month && (given.since || given.until || given.days)) {
    *error = "--month: not with --since, --until or --days";
    return false;
  }
  if (given.days && given.since) {
    *error = "--days: not with --since";
    return false;
  }
  // kOpen marks an end without a limit, so --since alone leaves the period open towards later
  // days.
  DayNumber since = LogPeriod::kOpen;
  DayNumber until = LogPeriod::kOpen;
  if (given.month && !ParseLogMonth(*given.month, &since, &until)) {
    *error = "--month: " + *given.month + " is not a month YYMM";
    return false;
  }
  if (given.since && !Date(given.since, "--since", &since, error)) return false;
  if (given.until && !Date(given.until, "--until", &until, error)) return false;
  if (given.days) {
    int days = 0;
    const std::string& text = *given.days;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), days);
    // The end test refuses trailing characters, as in "7x", which from_chars would otherwise
    // accept as 7.
    if (failure != std::errc() || end != text.data() + text.size() || days < 1 || days > 36500) {
      *error = "--days: " + text + " is not a number of days (1 or more)";
      return false;
    }
    if (until == LogPeriod::kOpen) until = today;
    // Both ends count, hence the minus one: --days=7 with until at day 100 gives since 94, and 94
    // to 100 is seven days.
    since = until - (days - 1);
  }
  // Only two closed ends can contradict each other; equal ends are a period of one day.
  if (since != LogPeriod::kOpen && until != LogPeriod::kOpen && since > until) {
    *error = "the period starts after it ends (" + DateText(since) + " - " + DateText(until) + ")";
    return false;
  }
  *period = LogPeriod(since, until);
  return true;
}

// A file the run writes is named by its path as given; a name with a
// control character in it (a tab, a line end) is none the board's files
// may hold.
bool FileName(const std::string& value, const char* option, std::string* name, std::string* error) {
  // Without the cast, bytes above 127 would be negative where char is signed and pass for control
  // characters.
  bool control = std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
  // The empty test must come before back(), which is undefined on an empty string.
  if (value.empty() || control || value.back() == '/') {
    *error = std::string(option) + ": " + (value.empty() ? "a file name is needed" : "not a name of a file");
    return false;
  }
  *name = value;
  return true;
}

}  // namespace

bool ParseTallyOptions(const std::vector<std::string>& arguments, DayNumber today, TallyOptions* options,
                       std::vector<std::string>* dosArguments, std::string* error) {
  Given given;
  bool optionsEnded = false;
  for (size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    // Matches the bare name or the name followed by "=". "--exclude-file" therefore does not match
    // "--exclude", and the order of those branches is free.
    auto is = [&](std::string_view name) {
      return argument == name || (argument.size() > name.size() && argument.starts_with(name) &&
                                  argument[name.size()] == '=');
    };
    std::string value;
    if (optionsEnded || !(argument.starts_with("--") || argument.starts_with("-C") || argument == "-q")) {
      dosArguments->push_back(argument);
    } else if (argument == "-q" || argument == "--quiet") {
      options->quiet = true;
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument.starts_with("-C") && !argument.starts_with("--")) {
      if (argument.size() > 2) {
        options->directory = argument.substr(2);
      } else {
        options->directory = at + 1 < arguments.size() ? arguments[++at] : "";
      }
      if (options->directory.empty()) {  // -C "" is no directory either
        *error = "-C: a directory is needed";
        return false;
      }
    } else if (is("--since") || is("--until") || is("--month") || is("--days")) {
      std::string name = argument.substr(0, argument.find('='));
      if (!TakeValue(arguments, &at, name, &value, error)) return false;
      (name == "--since" ? given.since : name == "--until" ? given.until : name == "--month" ? given.month : given.days) =
          value;
    } else if (is("--exclude")) {
      if (!TakeValue(arguments, &at, "--exclude", &value, error)) return false;
      options->excludedNames.push_back(value);
    } else if (is("--exclude-file")) {
      if (!TakeValue(arguments, &at, "--exclude-file", &value, error)) return false;
      options->excludeFile = value;
    } else if (argument == "--callers") {
      options->callers = true;
    } else if (is("--json") || is("--html")) {
      bool json = is("--json");
      const char* name = json ? "--json" : "--html";
      if (!TakeValue(arguments, &at, name, &value, error)) return false;
      if (!FileName(value, name, json ? &options->jsonFile : &options->htmlFile, error)) return false;
    } else if (is("--caller-log-title")) {
      if (!TakeValue(arguments, &at, "--caller-log-title", &value, error)) return false;
      if (std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 32; })) {
        *error = "--caller-log-title: a title holds no control characters";
        return false;
      }
      // The flag is kept apart from the text, so an empty title still counts as given.
      options->titled = true;
      options->callerLogTitle = value;
    } else if (is("--log-charset")) {
      if (!TakeValue(arguments, &at, "--log-charset", &value, error)) return false;
      if (!ParseLogCharset(value, &options->charset)) {
        *error = "--log-charset: " + value + " is not cp865, utf-8 or auto";
        return false;
      }
    } else {
      *error = argument.substr(0, argument.find('=')) + ": no such option (KW_TALLY --help lists them)";
      return false;
    }
  }
  return MakePeriod(given, today, &options->period, error);
}
