// How DOS file names map onto a case-sensitive disk. The programs use fixed
// upper-case names and upper-case the log names they are given; DOS would
// find "kw_up10.txt" under the name KW_UP10.TXT, so the layer does too.
#ifndef KW_PLATFORM_FILE_NAMES_H_
#define KW_PLATFORM_FILE_NAMES_H_

#include <string>
#include <string_view>

// The host path a DOS name stands for. Each component of the name (split at
// '/') that has no entry of exactly that name resolves to an entry of its
// directory that matches it when the letters a-z are compared without case;
// a component with no such entry is kept as given, so the result names the
// file a create would make. "." and ".." and an empty name are kept.
std::string ResolveName(std::string_view dos_name);

// True when the name resolves to an entry that exists and is not a directory
// (any other kind of entry counts, as DOS reports attributes for it).
bool NameExists(std::string_view dos_name);

// True when the name resolves to a regular file (not a pipe, FIFO, device or
// directory): one that can be read more than once.
bool IsRegularFile(std::string_view dos_name);

// DOS's read-only attribute is the owner's write-permission bit. True when the
// name resolves to an existing entry whose owner write bit is clear. Honoured
// by the layer itself, so that root (who may write anyway) sees what DOS users
// see.
bool IsReadOnly(std::string_view dos_name);

// Deletes the file of that name. Fails for a missing name, a directory and a
// read-only file.
bool EraseFile(std::string_view dos_name);

// Makes way for a file that the programs create under the name, and gives the
// host path it is to take: the directories resolve as above, the file keeps
// its name as given. An entry that matches the name only without case is
// removed, so the new file replaces it instead of standing beside it. Fails,
// removing nothing, when the entry the name resolves to is a directory or
// read-only. Used by DosFile::Create.
bool PrepareCreate(std::string_view dos_name, std::string* host_path);

#endif  // KW_PLATFORM_FILE_NAMES_H_
