// Publishing a set of files together on Windows. An old report held open by
// another program without FILE_SHARE_DELETE (a bulletin display reading it
// through fopen) cannot be replaced, so every old file is first moved aside
// by its own handle under its place's name with ".OLD" appended; only then
// are the new files renamed into their places, each by its handle. Should
// any step fail, the new files in place go back under their new names and
// the old ones back under theirs: the set is published whole or not at all.
// The aside copies go once all is in place. Directories cannot be flushed on
// Windows; the new files were flushed before.
#include "platform/replace_set.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/file_names.h"
#include "platform/files_win32.h"
#include "platform/phase_status.h"
#include "platform/program_exit.h"
#include "platform/wide_text_win32.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr char kAsideSuffix[] = ".OLD";

// One place of the set and the old file in it, held open from the test of
// the place until it is removed or put back.
struct Place {
  Replacement* replacement = nullptr;
  std::wstring place;
  std::wstring aside;
  std::wstring oldName;  // the old file's own name, in its own letter case
  HANDLE old = INVALID_HANDLE_VALUE;
  bool movedAside = false;
  bool published = false;
};

std::string AsideName(const Replacement& r) { return r.dosName + kAsideSuffix; }

// Opens the old file in the place, without following a link (a link is
// moved aside itself). No old file is no failure; a directory, a read-only
// file or one held open without FILE_SHARE_DELETE is.
bool OpenOld(Place* p) {
  p->old = CreateFileW(p->place.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (p->old == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(p->old, &info)) return false;
  DWORD attributes = info.dwFileAttributes;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (!link && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return false;
  std::wstring onDisk = NameOnDisk(p->place);
  p->oldName = onDisk.empty() ? p->place : SiblingOf(p->place, onDisk);
  return true;
}

// Every place tested and its aside name made free before anything is moved.
// Whatever stands under an aside name was left by this step before.
bool Prepare(std::span<Replacement> set, std::vector<Place>* places) {
  for (Replacement& r : set) {
    if (r.file == nullptr) continue;
    Place p;
    p.replacement = &r;
    if (!WideName(r.dosName, &p.place) || !WideName(AsideName(r), &p.aside)) return false;
    places->push_back(p);
    if (!OpenOld(&places->back())) return false;
    RemoveEntryQuietly(AsideName(r).c_str());
  }
  return true;
}

bool MoveAside(Place* p) {
  if (p->old == INVALID_HANDLE_VALUE) return true;
  if (FaultOnPath(FaultKind::kRename, AsideName(*p->replacement))) return false;
  p->movedAside = RenameOpenFile(p->old, p->aside, false);
  return p->movedAside;
}

bool Publish(Place* p) {
  Replacement& r = *p->replacement;
  p->published = r.file->ReplaceOriginal(r.newName, r.dosName);
  return p->published;
}

// Back as the set was, the last step first: a new file goes back under its
// new name (the same rename, from the place; it is again one to remove
// should the run end), then the old file under its own.
void PutBack(std::vector<Place>& places) {
  for (auto p = places.rbegin(); p != places.rend(); ++p) {
    Replacement& r = *p->replacement;
    if (p->published && r.file->ReplaceOriginal(r.dosName, r.newName)) RemoveOnAbnormalEnd(r.newName.c_str());
  }
  for (auto p = places.rbegin(); p != places.rend(); ++p) {
    if (p->movedAside) IgnoreResult(RenameOpenFile(p->old, p->oldName, false));  // nothing more can be done
  }
}

// The aside copy goes by its handle. Deleted with POSIX semantics (Windows
// 10 1607 on; the class and its flags are spelt out, as the headers give
// them only to programs built for that version) its name leaves at once,
// even while another program reads it; else when the last such program
// closes it (a publish that meets the name still taken fails whole).
void RemoveAside(HANDLE old) {
  constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
  DWORD deleteNow = 0x1 | 0x2;  // FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS
  if (!SetFileInformationByHandle(old, kDispositionInfoEx, &deleteNow, sizeof deleteNow)) {
    FILE_DISPOSITION_INFO onClose = {TRUE};
    IgnoreResult(SetFileInformationByHandle(old, FileDispositionInfo, &onClose, sizeof onClose));  // left for the next run
  }
}

void CloseOld(std::vector<Place>& places) {
  for (Place& p : places) {
    if (p.old != INVALID_HANDLE_VALUE) CloseHandle(p.old);
  }
}

}  // namespace

bool ReplaceSet(std::span<Replacement> set) {
  std::vector<Place> places;
  PhaseStatus status;
  status.Check(Prepare(set, &places));
  for (Place& p : places) {
    if (status.ok()) status.Check(MoveAside(&p));
  }
  for (Place& p : places) {
    if (status.ok()) status.Check(Publish(&p));
  }
  if (!status.ok()) {
    PutBack(places);
    CloseOld(places);
    return false;
  }
  for (Place& p : places) {
    if (p.movedAside) RemoveAside(p.old);
  }
  CloseOld(places);
  for (const Replacement& r : set) {
    if (r.file == nullptr) RemoveEntryQuietly(AsideName(r).c_str());  // a publish finished after a crash
  }
  return true;
}
