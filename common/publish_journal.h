// The journal of a publish: before the first of a set of new reports is
// renamed into its place, the run writes down, durably, which new files are
// to go where; it removes the journal once all are in place. A run stopped
// or failing between two renames thus leaves a journal that tells the next
// run how to finish the publish, and tells the viewer that the set in place
// is not one analysis. Each new file is named with the identity of the file
// it was, so that a name another account took since is never published.
//
// Only a journal made by an account whose word the programs take (this
// one, root, or the board's owner) counts; any other is no journal.
#ifndef KW_COMMON_PUBLISH_JOURNAL_H_
#define KW_COMMON_PUBLISH_JOURNAL_H_

#include <span>
#include <string>
#include <vector>

#include "platform/dos_file.h"

struct JournalEntry {
  FileId file;          // the new file, as it was made
  std::string newName;  // where it waits; empty: the place goes, the set has nothing for it
  std::string dosName;  // its place
};

// Writes the journal and makes it durable. False when it cannot be.
[[nodiscard]] bool WritePublishJournal(std::span<const JournalEntry> entries);
// The journal a run left in the board; false when there is none to go by.
[[nodiscard]] bool ReadPublishJournal(std::vector<JournalEntry>* entries);
// Once every file of the journal is in its place.
void RemovePublishJournal();
// A publish is under way in the board, or was cut short: the journal names
// a new file still waiting under its new name, or a place still there that
// the set leaves out.
bool PublishUnfinished();

#endif  // KW_COMMON_PUBLISH_JOURNAL_H_
