// A log mapped into memory read-only, for the one-pass ideal tally. The
// mapping stands in a reserved block of zero pages at least kReadBeyond
// bytes longer than the file, so that the line loop may read whole 64-byte
// blocks and a line's fields 64 bytes past its start without a test for
// the end: what lies past the file reads as zeros, which end no line.
#ifndef KW_BENCH_IDEAL_MAPPED_LOG_H_
#define KW_BENCH_IDEAL_MAPPED_LOG_H_

#include <cstddef>
#include <cstdint>

class MappedLog {
 public:
  static constexpr size_t kReadBeyond = 4096;

  MappedLog() = default;
  ~MappedLog();
  MappedLog(const MappedLog&) = delete;
  MappedLog& operator=(const MappedLog&) = delete;

  // Maps the file; populate asks the kernel to fill the page tables at once
  // (MAP_POPULATE) instead of on first touch. False with errno set; a file
  // that does not exist leaves errno ENOENT.
  [[nodiscard]] bool Map(const char* name, bool populate);
  const uint8_t* data() const { return static_cast<const uint8_t*>(block_); }
  size_t size() const { return size_; }

 private:
  void* block_ = nullptr;
  size_t reserved_ = 0;
  size_t size_ = 0;
};

#endif  // KW_BENCH_IDEAL_MAPPED_LOG_H_
