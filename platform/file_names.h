// How DOS file names map onto the host's disk, and the operations that work
// on names rather than on open files. The programs use fixed upper-case
// names and upper-case the log names they are given; DOS would find
// "kw_up10.txt" under the name KW_UP10.TXT, so the layer does too.
#ifndef KW_PLATFORM_FILE_NAMES_H_
#define KW_PLATFORM_FILE_NAMES_H_

#include <string>
#include <string_view>

#include "platform/dos_file.h"

// The host path a DOS name stands for. Each component of the name (split at
// '/') that has no entry of exactly that name resolves to an entry of its
// directory whose name upper-cases (code page 865) to the same bytes as the
// component's; a component with no such entry is kept as given, so the
// result names the file a create would make. "." and ".." and an empty
// name are kept.
std::string ResolveName(std::string_view dosName);

// True when the name resolves to an entry that exists and is not a directory
// (any other kind of entry counts, as DOS reports attributes for it). A
// symbolic link counts as what it names; with kOwnersOnly and
// kOwnersOnlyNoDevices the name resolves as DosFile resolves it then, and
// what DosFile would not open (a link it would not follow, a file that is
// no log or no report by its rules) counts as missing.
bool NameExists(std::string_view dosName, DosFile::Links links = DosFile::Links::kFollow);

// DOS's read-only attribute, on this platform the owner's write-permission
// bit. True when the name resolves to an existing entry without it. Honoured
// by the layer itself, so that root (who may write anyway) sees what DOS
// users see.
bool IsReadOnly(std::string_view dosName);

// Which file the name stands for, a symbolic link followed; false when it
// names nothing.
[[nodiscard]] bool IdentityOfName(std::string_view dosName, FileId* id);
// Whether both names stand for one and the same file (the same file under
// two names, or a link and what it names).
inline bool NamesSameFile(std::string_view a, std::string_view b) {
  FileId first, second;
  return IdentityOfName(a, &first) && IdentityOfName(b, &second) && first == second;
}

// Deletes the file of that name. Fails for a missing name, a directory and a
// read-only file; a symbolic link is removed itself, never what it names.
[[nodiscard]] bool EraseFile(std::string_view dosName);
// Whether EraseFile would delete the file, asked before a step that must
// not stop half-way: false, with the cause, for a directory or a read-only
// file; true for a missing name.
[[nodiscard]] bool MayErase(std::string_view dosName);

// Makes the directory the current one (the programs' -C): false when it
// cannot be, with the system's reason in LastFailureReason().
[[nodiscard]] bool ChangeDirectory(std::string_view path);

// The system's words for why the last operation that failed did ("No such
// file or directory").
std::string LastFailureReason();

// Removes the entry of the host path, whatever it is but a directory;
// async-signal-safe, for the way out of a run.
void RemoveEntryQuietly(const char* hostPath);

#endif  // KW_PLATFORM_FILE_NAMES_H_
