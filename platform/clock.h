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

#endif  // KW_PLATFORM_CLOCK_H_
