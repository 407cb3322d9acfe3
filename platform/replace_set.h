// Putting a set of new files in the place of the old ones together: the
// reports of a run are published as one set, so that a reader never sees a
// new report beside an old one. The new files were written under names of
// their own beside their places (KW_UP10.NEW beside KW_UP10.TXT) and made
// durable; this step renames them into place.
//
// Before the first rename every place is made ready: on POSIX each old file
// is tested (a directory, a read-only, immutable or append-only file stops
// the set before anything is renamed); on Windows, where an old report held
// open by another program cannot be replaced, each old file is moved aside
// under its place's name with ".OLD" appended to it, and put back should
// anything fail. A set that cannot be published whole is not published at
// all, short of a disk that fails between two renames.
#ifndef KW_PLATFORM_REPLACE_SET_H_
#define KW_PLATFORM_REPLACE_SET_H_

#include <span>
#include <string>

#include "platform/dos_file.h"

struct Replacement {
  // The new file, created by DosFile::CreateReplacement under newName and
  // held open since. Null when it is in its place already (a publish that
  // was cut short and is now being finished): only what the step left
  // beside the place (an old file moved aside) is removed.
  DosFile* file = nullptr;
  std::string newName;
  std::string dosName;  // the place
};

// Renames every new file into its place, then makes the renames durable
// with one sync of each directory involved. Signals are the caller's to
// hold back. False when the set could not be published: nothing was
// renamed when a place was not ready (the old files are where they were);
// a rename that fails after that leaves the set partly published, which the
// caller's journal of the publish is there to finish. Each new file put in
// its place is closed and its file set to null, so that after a failure the
// ones left non-null are those still under their new names.
[[nodiscard]] bool ReplaceSet(std::span<Replacement> set);

#endif  // KW_PLATFORM_REPLACE_SET_H_
