// Writing the lists as JSON: strings escaped as JSON wants them, numbers
// as decimals, one entry a line.
#include "analyser/lists_json.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "analyser/caller_log.h"
#include "analyser/log_period.h"
#include "common/cp865_unicode.h"

namespace {

// Decoding comes before escaping, so the loop sees UTF-8 bytes. Those from 0x80 up pass through
// unchanged, which keeps multi-byte characters whole.
std::string Quoted(std::string_view cp865) {
  std::string text = "\"";
  for (char c : Cp865ToUtf8(cp865)) {
    // The unsigned copy matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be
    // negative, count as less than 0x20 and be escaped as a control character.
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      text += escaped;
    } else {
      text += c;
    }
  }
  return text + "\"";
}

// Blanks are cut while the name is still in code page 865, before the closing quote would hide
// them.
std::string Name(std::string_view cp865) { return Quoted(WithoutTrailingBlanks(cp865)); }

std::string Count(int32_t value) { return std::to_string(value); }
// Used for a listed user's calls, where 0 becomes null; the totals go through Count and keep their
// 0.
std::string CountOrNull(int32_t value) { return value == 0 ? "null" : std::to_string(value); }

// The first call's stamp (YYMMDD, a character, HHMM) as an ISO 8601 local
// time, or null where it holds no date and time.
std::string FirstCall(const ShortString<11>& stamp) {
  DayNumber day;
  std::string_view text = stamp.view();
  // The length is settled first: the digit loop and the substr calls below rely on 11 characters
  // being there. Column 7, the separator, may hold anything.
  bool digits = text.size() >= 11;
  for (size_t i = 7; digits && i < 11; ++i) digits = text[i] >= '0' && text[i] <= '9';
  // With both pairs known to be digits, comparing them as text orders them like numbers: "24" >
  // "23" refuses the hour, "59" passes as minutes.
  if (!digits || !ParseLogDate(text.substr(0, 6), &day) || text.substr(7, 2) > "23" || text.substr(9, 2) > "59") {
    return "null";
  }
  std::string time = "\"";
  time += IsoDate(day);
  time += 'T';
  time += text.substr(7, 2);
  time += ':';
  time += text.substr(9, 2);
  time += '"';
  return time;
}

// Each list ends with a comma, even an empty one ("files": [],), so another member must follow it
// in the object. The key is written unescaped.
void AppendList(const char* key, const std::vector<std::string>& entries, std::string* json) {
  *json += std::string("  \"") + key + "\": [";
  for (size_t i = 0; i < entries.size(); ++i) *json += (i == 0 ? "\n    " : ",\n    ") + entries[i];
  *json += entries.empty() ? "],\n" : "\n  ],\n";
}

std::vector<std::string> Users(const std::vector<ListedUser>& users) {
  std::vector<std::string> entries;
  // The rank is simply the position plus one, so users with equal counts still get different
  // ranks.
  for (size_t i = 0; i < users.size(); ++i) {
    const ListedUser& user = users[i];
    entries.push_back("{\"rank\": " + std::to_string(i + 1) + ", \"name\": " + Name(user.name.view()) +
                      ", \"uploads\": " + Count(user.uploads) + ", \"downloads\": " + Count(user.downloads) +
                      ", \"calls\": " + CountOrNull(user.calls) + "}");
  }
  return entries;
}

}  // namespace

std::string IsoTime(const LocalTime& time) {
  char text[40];
  // The sign is written separately, so hours and minutes are split from the magnitude: -90 gives
  // 90 and then "-01:30".
  int offset = time.offsetMinutes < 0 ? -time.offsetMinutes : time.offsetMinutes;
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", time.date.year, time.date.month,
                time.date.day, time.hour, time.minute, time.second, time.offsetMinutes < 0 ? '-' : '+', offset / 60,
                offset % 60);
  return text;
}

std::string ListsJson(const RunLists& lists, const AnalysisRecord& state, const ReportExtras& extras,
                      bool withCallers, const LocalTime& generated) {
  std::string json = "{\n  \"generated\": \"" + IsoTime(generated) + "\",\n";
  json += "  \"period\": ";
  // The period is dereferenced only once HasPeriod has confirmed it.
  json += extras.HasPeriod() ? "{\"since\": \"" + IsoDate(extras.period->From()) + "\", \"until\": \"" +
                                   IsoDate(extras.period->To()) + "\"}"
                             : std::string("null");
  json += ",\n  \"transferLog\": " + Quoted(state.transferLogName.view()) + ",\n";
  json += "  \"callerLog\": " +
          (state.callerLogName.empty() ? std::string("null") : Quoted(extras.CallerLogShown(state.callerLogName).view())) +
          ",\n";
  AppendList("uploaders", Users(lists.uploaders), &json);
  AppendList("downloaders", Users(lists.downloaders), &json);
  std::vector<std::string> files;
  for (size_t i = 0; i < lists.files.size(); ++i) {
    files.push_back("{\"rank\": " + std::to_string(i + 1) + ", \"name\": " + Name(lists.files[i].name.view()) +
                    ", \"downloads\": " + Count(lists.files[i].downloads) + "}");
  }
  AppendList("files", files, &json);
  // Without the callers' report the "callers" key is left out altogether; with it, an empty list
  // still appears as [].
  if (withCallers) {
    std::vector<std::string> callers;
    for (size_t i = 0; i < lists.callers.size(); ++i) {
      callers.push_back("{\"rank\": " + std::to_string(i + 1) + ", \"name\": " + Name(lists.callers[i].name.view()) +
                        ", \"calls\": " + Count(lists.callers[i].calls) + "}");
    }
    AppendList("callers", callers, &json);
  }
  // The stamp counts only if a caller log was named and calls were counted; otherwise "firstCall"
  // is null, whatever the stamp holds.
  bool activity = !state.callerLogName.empty() && state.calls > 0;
  // The totals come last because they close the object without a trailing comma.
  json += "  \"totals\": {\"uploads\": " + Count(state.uploads) + ", \"downloads\": " + Count(state.downloads) +
          ", \"downloadSessions\": " + Count(lists.downloadSessions) + ", \"differentFiles\": " +
          Count(lists.differentFiles) + ", \"calls\": " + Count(state.calls) + ", \"newUsers\": " +
          Count(state.newUsers) + ", \"firstCall\": " + (activity ? FirstCall(state.firstCallStamp) : "null") + "}\n}\n";
  return json;
}
