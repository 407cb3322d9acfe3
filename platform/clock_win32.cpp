// The clock on Windows.
#include <windows.h>

#include "platform/clock.h"

void PauseMilliseconds(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

LocalTime Now() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  TIME_ZONE_INFORMATION zone;
  DWORD kind = GetTimeZoneInformation(&zone);
  // A bias is the minutes added to local time to reach UTC: Bias -60 with DaylightBias -60 makes
  // -120, negated below to 120 east.
  LONG bias = zone.Bias + (kind == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : kind == TIME_ZONE_ID_STANDARD ? zone.StandardBias : 0);
  return {{local.wYear, local.wMonth, local.wDay}, local.wHour, local.wMinute, local.wSecond, static_cast<int>(-bias)};
}

LocalDate Today() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  // SYSTEMTIME holds the full year and counts months from 1, so nothing is added.
  return {local.wYear, local.wMonth, local.wDay};
}
