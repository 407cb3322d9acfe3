// The board lock on Windows: held by one run, a second run waits for it; a
// run that dies holding it holds nothing; and no lock file is left behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/board_files.h"
#include "tests/windows/win32_fixture.h"

namespace {

using win32_fixture::BoardDirectory;

// This test program as the lock's holder, in the current directory, its
// standard output read through a pipe.
class Holder {
 public:
  explicit Holder(int holdMs) {
    wchar_t self[MAX_PATH + 1];
    GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE write = nullptr;
    if (!CreatePipe(&read_, &write, &inherit, 0)) return;
    SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = write;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --hold-board-lock " + std::to_wstring(holdMs);
    PROCESS_INFORMATION process;
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
      process_ = process.hProcess;
      CloseHandle(process.hThread);
    }
    CloseHandle(write);
  }
  ~Holder() {
    if (process_ != nullptr) {
      WaitForSingleObject(process_, 10000);
      CloseHandle(process_);
    }
    if (read_ != nullptr) CloseHandle(read_);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  // Waits for the holder's "held"; false when it ended without it.
  bool Held() {
    std::string said;
    char c;
    DWORD got = 0;
    while (said.find("held") == std::string::npos && ReadFile(read_, &c, 1, &got, nullptr) && got == 1) said += c;
    return said.find("held") != std::string::npos;
  }
  bool Ended(DWORD withinMs) { return process_ != nullptr && WaitForSingleObject(process_, withinMs) == WAIT_OBJECT_0; }
  // 9 for a holder that had the lock and died holding it, 2 for one that
  // could not have it.
  DWORD ExitCode() {
    DWORD code = 0;
    return Ended(INFINITE) && GetExitCodeProcess(process_, &code) ? code : 0;
  }

 private:
  HANDLE process_ = nullptr;
  HANDLE read_ = nullptr;
};

bool LockFileThere() { return GetFileAttributesW(L"KW_TALLY.LCK") != INVALID_FILE_ATTRIBUTES; }

TEST(Win32BoardLock, ASecondRunWaitsAndARunThatDiesHoldsNothing) {
  BoardDirectory board;
  Holder first(1500);
  ASSERT_TRUE(first.Held());
  // Nobody else may open the lock file while it is held.
  HANDLE other = CreateFileW(L"KW_TALLY.LCK", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(other, INVALID_HANDLE_VALUE);
  if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  DWORD start = GetTickCount();
  Holder second(0);
  ASSERT_TRUE(second.Held());  // only once the first has died
  EXPECT_GE(GetTickCount() - start, 1000u);
  EXPECT_TRUE(first.Ended(0));
  ASSERT_TRUE(second.Ended(5000));
  EXPECT_FALSE(LockFileThere());  // gone with the handle of the run that died
}

// Runs queued behind a holder take the lock in turn, however many there are:
// a busy lock is never a failure.
TEST(Win32BoardLock, RunsQueuedBehindAHolderAllHaveTheLockInTurn) {
  BoardDirectory board;
  Holder first(1000);
  ASSERT_TRUE(first.Held());
  constexpr int kQueued = 12;
  std::vector<std::unique_ptr<Holder>> queue;
  for (int i = 0; i < kQueued; ++i) queue.push_back(std::make_unique<Holder>(100));
  EXPECT_EQ(first.ExitCode(), 9u);
  for (auto& holder : queue) {
    EXPECT_TRUE(holder->Held());
    EXPECT_EQ(holder->ExitCode(), 9u);
  }
  EXPECT_FALSE(LockFileThere());
}

// A directory or a read-only file under the lock's name is held by no run:
// the lock cannot be had, and the run says so at once instead of waiting.
TEST(Win32BoardLock, ADirectoryOrAReadOnlyFileUnderTheLockNameIsAFailureNotAWait) {
  for (bool directory : {true, false}) {
    SCOPED_TRACE(directory ? "a directory" : "a read-only file");
    BoardDirectory board;
    if (directory) {
      ASSERT_TRUE(CreateDirectoryW(L"KW_TALLY.LCK", nullptr));
    } else {
      ASSERT_TRUE(win32_fixture::WriteWide(L"KW_TALLY.LCK", ""));
      win32_fixture::SetReadOnly(L"KW_TALLY.LCK", true);
    }
    DWORD start = GetTickCount();
    Holder holder(0);
    EXPECT_FALSE(holder.Held());
    EXPECT_TRUE(holder.Ended(5000));
    EXPECT_LT(GetTickCount() - start, 2000u);
  }
}

}  // namespace
