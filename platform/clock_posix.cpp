// The clock on POSIX: nanosleep, which a signal ends early, and localtime_r.
#include <time.h>

#include "platform/clock.h"

void PauseMilliseconds(int milliseconds) {
  // tv_nsec must stay below a full second, so 1500 ms is split into 1 s and 500000000 ns.
  struct timespec pause = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

LocalTime Now() {
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) == nullptr) return {};
  // tm_gmtoff counts seconds east of UTC: 7200 gives 120 minutes.
  return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}, local.tm_hour, local.tm_min, local.tm_sec,
          static_cast<int>(local.tm_gmtoff / 60)};
}

LocalDate Today() {
  time_t now = time(nullptr);
  struct tm local;
  // A failed conversion still gives a valid date here, where Now gives month and day 0.
  if (localtime_r(&now, &local) == nullptr) return {1980, 1, 1};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}
