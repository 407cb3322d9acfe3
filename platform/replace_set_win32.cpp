// Publishing a set of files together on Windows. An old report held open by
// another program without FILE_SHARE_DELETE (a bulletin display reading it
// through fopen) cannot be replaced, so every place is made ready first:
// each new file is opened anew for its rename and found to be the very file
// the run made, and each old file is opened for its own. Then every old file
// is moved aside by its handle, under its place's name with ".OLD" appended,
// and only then are the new files renamed into their places, each by its
// handle. Should any step fail, the new files in place go back under their
// new names and the old ones back under theirs: the set is published whole
// or not at all. The aside copies go once all is in place. Directories
// cannot be flushed on Windows; the new files were flushed before.
#include "platform/replace_set.h"

#include <windows.h>

#include <string>
#include <vector>

#include "common/failure_cause.h"
#include "common/phase_status.h"
#include "common/program_exit.h"
#include "platform/fault_injection.h"
#include "platform/file_names.h"
#include "platform/files_win32.h"
#include "platform/wide_text_win32.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kRenameRights = DELETE | FILE_READ_ATTRIBUTES;
constexpr char kAsideSuffix[] = ".OLD";

// One place of the set, with the new file and the old one in it, each held
// open for its renames from the test of the place to the end of the step.
struct Place {
  Replacement* replacement = nullptr;
  std::wstring place;
  std::wstring newPath;
  std::wstring aside;
  std::wstring oldName;  // the old file's own name, in its own letter case
  HANDLE fresh = INVALID_HANDLE_VALUE;
  HANDLE old = INVALID_HANDLE_VALUE;
  bool movedAside = false;
  bool published = false;
};

std::string AsideName(const Replacement& r) { return r.dosName + kAsideSuffix; }

// The new file, opened for its renames without following a link: it must
// still be the very file the run made under its new name.
bool OpenFresh(Place* p) {
  FileId made;
  FileId named;
  if (!p->replacement->file->Identity(&made)) return false;
  p->fresh = CreateFileW(p->newPath.c_str(), kRenameRights, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  return p->fresh != INVALID_HANDLE_VALUE && IdentityOfHandle(p->fresh, &named) && named == made;
}

// The old file in the place, opened without following a link (a link is
// moved aside itself). No old file is no failure (where its directory is
// missing, the rename into the place will fail); a directory, a read-only
// file or one held open without FILE_SHARE_DELETE is.
bool OpenOld(Place* p) {
  p->old = CreateFileW(p->place.c_str(), kRenameRights, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (p->old == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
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

// Every place made ready and its aside name freed before anything is
// moved. Whatever stands under an aside name was left by this step before.
bool Prepare(std::span<Replacement> set, std::vector<Place>* places) {
  for (Replacement& r : set) {
    if (r.file == nullptr) continue;
    places->push_back({});
    Place* p = &places->back();
    p->replacement = &r;
    if (!WideName(r.dosName, &p->place) || !WideName(r.newName, &p->newPath) || !WideName(AsideName(r), &p->aside) ||
        !OpenFresh(p) || !OpenOld(p)) {
      return false;
    }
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

// Into the place, now free: the new file takes the name as given.
bool Publish(Place* p) {
  Replacement& r = *p->replacement;
  if (FaultOnPath(FaultKind::kRename, r.dosName)) return false;
  p->published = RenameOpenFile(p->fresh, p->place, false);
  if (p->published) KeepFile(r.newName.c_str());
  return p->published;
}

// Back as the set was, the last step first: a new file goes back under its
// new name (and is again one to remove should the run end), then the old
// file under its own. A new file that cannot go back is in its place.
void PutBack(std::vector<Place>& places) {
  for (auto p = places.rbegin(); p != places.rend(); ++p) {
    if (!p->published) continue;
    if (RenameOpenFile(p->fresh, p->newPath, false)) {
      p->published = false;
      RemoveOnAbnormalEnd(p->replacement->newName.c_str());
    }
  }
  for (auto p = places.rbegin(); p != places.rend(); ++p) {
    if (p->movedAside && !p->published) p->movedAside = !RenameOpenFile(p->old, p->oldName, false);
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

// The handles of the step go; a new file in its place is the caller's no
// more (closed, and its file null), so that the files left are those still
// under their new names.
void EndStep(std::vector<Place>& places) {
  for (Place& p : places) {
    if (p.fresh != INVALID_HANDLE_VALUE) CloseHandle(p.fresh);
    if (p.old != INVALID_HANDLE_VALUE) CloseHandle(p.old);
    if (p.published) {
      IgnoreResult(p.replacement->file->Close());  // flushed and in place: a failed close loses nothing
      p.replacement->file = nullptr;
    }
  }
}

}  // namespace

bool ReplaceSet(std::span<Replacement> set) {
  std::vector<const Replacement*> inPlace;  // a publish finished after a crash
  for (const Replacement& r : set) {
    if (r.file == nullptr) inPlace.push_back(&r);
  }
  std::vector<Place> places;
  PhaseStatus status;
  ForgetFailure();
  if (!status.Check(Prepare(set, &places)) && LastFailure().reason.empty()) {
    NoteFailure(set.empty() ? "" : set.front().dosName, LastFailureReason());
  }
  for (Place& p : places) {
    if (status.ok()) status.Check(MoveAside(&p));
  }
  for (Place& p : places) {
    if (status.ok()) status.Check(Publish(&p));
  }
  if (status.ok()) {
    for (Place& p : places) {
      if (p.movedAside) RemoveAside(p.old);
    }
  } else {
    PutBack(places);
  }
  EndStep(places);
  if (!status.ok()) {
    const FailureCause& cause = status.cause();
    NoteFailure(cause.file, cause.reason.empty() ? LastFailureReason() : cause.reason);
    return false;
  }
  for (const Replacement* r : inPlace) RemoveEntryQuietly(AsideName(*r).c_str());
  return true;
}
