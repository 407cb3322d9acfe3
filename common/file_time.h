// The last-modification time of a file, in local time, split as DOS gives it.
#ifndef KW_COMMON_FILE_TIME_H_
#define KW_COMMON_FILE_TIME_H_

struct FileTime {
  int year = 0;    // full year, e.g. 1994
  int month = 0;   // 1-12
  int day = 0;     // 1-31
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  int second = 0;  // 0-59
};

#endif  // KW_COMMON_FILE_TIME_H_
