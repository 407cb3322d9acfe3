// PauseMilliseconds on POSIX: nanosleep, which a signal ends early.
#include <time.h>

#include "platform/pause.h"

void PauseMilliseconds(int milliseconds) {
  struct timespec pause = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}
