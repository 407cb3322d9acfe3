// The publish journal: one line a new file, "<device> <index>\t<new
// name>\t<place>", written with CR LF like every text the programs make.
#include "common/publish_journal.h"

#include <charconv>
#include <string_view>

#include "common/board_files.h"
#include "common/phase_status.h"
#include "common/text_file.h"
#include "platform/file_names.h"

namespace {

// A journal is a few lines; anything longer is none of ours.
constexpr size_t kMostJournalBytes = 16 * 1024;

std::string LineOf(const JournalEntry& entry) {
  return std::to_string(entry.file.device) + " " + std::to_string(entry.file.index) + "\t" + entry.newName + "\t" +
         entry.dosName;
}

bool TakeNumber(std::string_view* text, char end, uint64_t* value) {
  size_t stop = text->find(end);
  if (stop == std::string_view::npos) return false;
  auto [at, error] = std::from_chars(text->data(), text->data() + stop, *value);
  if (error != std::errc() || at != text->data() + stop) return false;
  text->remove_prefix(stop + 1);
  return true;
}

bool ParseLine(std::string_view line, JournalEntry* entry) {
  size_t tab = std::string_view::npos;
  if (!TakeNumber(&line, ' ', &entry->file.device) || !TakeNumber(&line, '\t', &entry->file.index) ||
      (tab = line.find('\t')) == std::string_view::npos || tab + 1 == line.size()) {
    return false;
  }
  entry->newName = std::string(line.substr(0, tab));
  entry->dosName = std::string(line.substr(tab + 1));
  return true;
}

bool ReadAll(DosFile* file, std::string* text) {
  char buffer[4096];
  for (;;) {
    size_t got = 0;
    if (!file->Read(buffer, sizeof buffer, &got)) return false;
    if (got == 0) return true;
    text->append(buffer, got);
    if (text->size() > kMostJournalBytes) return false;
  }
}

}  // namespace

bool WritePublishJournal(std::span<const JournalEntry> entries) {
  TextWriter writer;
  FirstFailure first;
  if (!writer.Create(kPublishJournalName)) first.Keep();
  for (const JournalEntry& entry : entries) {
    if (!writer.WriteLine(LineOf(entry))) first.Keep();
  }
  DosFile journal;
  if (!writer.HandOver(&journal)) first.Keep();
  if (!journal.Sync()) first.Keep();
  if (!journal.Close()) first.Keep();
  if (first.failed()) RemovePublishJournal();  // no journal is better than a torn one
  return first.Result();
}

bool ReadPublishJournal(std::vector<JournalEntry>* entries) {
  entries->clear();
  DosFile journal;
  // Not waiting: a FIFO planted under the name must not hold anything up.
  if (!journal.OpenExisting(kPublishJournalName, DosFile::Access::kRead, DosFile::Links::kOwnersOnly,
                            DosFile::Wait::kNever)) {
    return false;
  }
  std::string text;
  bool read = journal.OwnedByBoardAccount() && ReadAll(&journal, &text);
  IgnoreResult(journal.Close());  // only read
  if (!read) return false;
  std::string_view rest(text);
  while (!rest.empty()) {
    size_t end = rest.find("\r\n");
    if (end == std::string_view::npos) return false;  // a journal is written whole or not at all
    JournalEntry entry;
    if (!ParseLine(rest.substr(0, end), &entry)) return false;
    entries->push_back(entry);
    rest.remove_prefix(end + 2);
  }
  return !entries->empty();
}

void RemovePublishJournal() { IgnoreResult(EraseFile(kPublishJournalName)); }  // a leftover journal finds its files in place

bool PublishUnfinished() {
  std::vector<JournalEntry> entries;
  if (!ReadPublishJournal(&entries)) return false;
  for (const JournalEntry& entry : entries) {
    FileId waiting;
    if (entry.newName.empty() ? NameExists(entry.dosName)
                              : IdentityOfName(entry.newName, &waiting) && waiting == entry.file) {
      return true;
    }
  }
  return false;
}
