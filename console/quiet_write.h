// Writing to the console's output without ever stopping the run: a closed
// pipe or a hung-up terminal loses the output, nothing more.
#ifndef KW_CONSOLE_QUIET_WRITE_H_
#define KW_CONSOLE_QUIET_WRITE_H_

#include <string_view>

// Makes a closed pipe an EPIPE error instead of a fatal SIGPIPE, and a write
// past the file-size limit an EFBIG error instead of a fatal SIGXFSZ, so that
// the write fails and the program says which phase it was in.
void IgnoreBrokenPipes();

// Writes all the bytes to fd, retrying after interruptions. After a lasting
// failure (EPIPE, EIO, ...) the output is taken as gone and later writes to
// the same fd are dropped.
void QuietWrite(int fd, std::string_view bytes);

#endif  // KW_CONSOLE_QUIET_WRITE_H_
