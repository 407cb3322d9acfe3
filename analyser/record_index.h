// RecordIndex: the record number of each key in a scratch file, so that an
// upsert finds its record without searching the file. It grows with the
// number of different keys, never with the number of log lines.
#ifndef KW_ANALYSER_RECORD_INDEX_H_
#define KW_ANALYSER_RECORD_INDEX_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

class RecordIndex {
 public:
  static constexpr int32_t kNotFound = -1;

  // The record number of the key (compared byte for byte), or kNotFound.
  int32_t Find(std::string_view key) const;
  void Add(std::string_view key, int32_t record);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  std::unordered_map<std::string, int32_t, Hash, std::equal_to<>> records_;
};

#endif  // KW_ANALYSER_RECORD_INDEX_H_
