// The entry of the Windows unit tests: GoogleTest, or one of two helpers.
// "--hold-board-lock MS" takes the board lock of the current directory, says
// "held", keeps it for MS milliseconds and then ends without giving it back,
// as a run that dies would. "--hold-open NAME MS" opens the file as a
// bulletin display reads a report, through fopen (which shares it for
// reading and writing but not for deletion), makes KW_HOLD.TMP to say so,
// and closes the file and removes KW_HOLD.TMP after MS milliseconds.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/board_lock.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--hold-board-lock") == 0) {
    if (!LockBoard([] {})) return 2;
    std::puts("held");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(std::atoi(argv[2])));
    TerminateProcess(GetCurrentProcess(), 9);  // no clean-up of our own
  }
  if (argc == 4 && std::strcmp(argv[1], "--hold-open") == 0) {
    FILE* report = std::fopen(argv[2], "rb");
    if (report == nullptr) return 2;
    std::fclose(std::fopen("KW_HOLD.TMP", "wb"));
    Sleep(static_cast<DWORD>(std::atoi(argv[3])));
    std::fclose(report);
    std::remove("KW_HOLD.TMP");
    return 0;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
