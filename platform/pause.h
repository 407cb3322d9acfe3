// A short pause of the program, for the few waits that poll (another run's
// publish, the board's lock). A signal may end it early.
#ifndef KW_PLATFORM_PAUSE_H_
#define KW_PLATFORM_PAUSE_H_

void PauseMilliseconds(int milliseconds);

#endif  // KW_PLATFORM_PAUSE_H_
