// The entry of the Windows unit tests: GoogleTest, or with
// "--hold-board-lock MS" a helper that takes the board lock of the current
// directory, says "held", keeps it for MS milliseconds and then ends without
// giving it back, as a run that dies would.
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
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
