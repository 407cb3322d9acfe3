// The records of the scratch files: 64 bytes each, numbered from 0 in the
// file. The analyser keeps them in its tallies and writes the files a
// buffer of whole records at a time.
#ifndef KW_COMMON_RECORD_BYTES_H_
#define KW_COMMON_RECORD_BYTES_H_

#include <array>
#include <cstdint>

constexpr int kRecordSize = 64;
using RecordBytes = std::array<uint8_t, kRecordSize>;

#endif  // KW_COMMON_RECORD_BYTES_H_
