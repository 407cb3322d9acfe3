// The clock as the programs need it: a short pause, for the few waits that
// poll (another run's publish), and today's date where the program runs.
#ifndef KW_PLATFORM_CLOCK_H_
#define KW_PLATFORM_CLOCK_H_

// Waits about that long; a signal may end it early.
void PauseMilliseconds(int milliseconds);

// Today's date in the local time of the system's zone.
struct LocalDate {
  int year = 0;  // the full year
  int month = 0;
  int day = 0;
};
LocalDate Today();

// The time now in the local time of the system's zone, and that zone's
// offset from UTC then.
struct LocalTime {
  LocalDate date;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int offsetMinutes = 0;  // east of UTC
};
LocalTime Now();

#endif  // KW_PLATFORM_CLOCK_H_
