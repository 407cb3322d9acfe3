// The pieces of the Windows file services that the other Windows files of
// the platform share: names as the disk keeps them, which file a handle is,
// and the rename of an open file.
#ifndef KW_PLATFORM_FILES_WIN32_H_
#define KW_PLATFORM_FILES_WIN32_H_

#include <windows.h>

#include <string>

#include "platform/dos_file.h"

// The name the entry has on disk, which may differ in case from the name it
// was found by; empty when it cannot be read.
std::wstring NameOnDisk(const std::wstring& wide);

// The path with its last component put in place of the given leaf.
std::wstring SiblingOf(const std::wstring& wide, const std::wstring& leaf);

// Which file the open handle is: its volume and its number there.
[[nodiscard]] bool IdentityOfHandle(HANDLE handle, FileId* id);

// Gives the open file (opened with DELETE access) the name; what stands
// there is replaced only when replace is set. This very file is renamed,
// whatever its name is by now.
[[nodiscard]] bool RenameOpenFile(HANDLE file, const std::wstring& to, bool replace);

#endif  // KW_PLATFORM_FILES_WIN32_H_
