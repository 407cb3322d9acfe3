// Taking the fields of a transfer-log line into their places in a record.
// A line of more than 30 characters always holds the date, time, type and
// file name whole; the user name is what stands from column 30 on, at most
// 25 characters of it, and whatever the line holds beyond that is never
// looked at.
#include "analyser/transfer_line.h"

#include <algorithm>
#include <cstring>

#include "analyser/support_routines.h"

namespace {

using transfer_line_internal::LoadWord;

int UserNameLength(std::string_view text) {
  return static_cast<int>(std::min<size_t>(text.size() - 29, kUserNameMax));
}

}  // namespace

#if KW_VECTOR_SSE2

namespace {

__m128i Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

__m128i Bytes(char b0, char b1, char b2, char b3, char b4, char b5, char b6, char b7, char b8, char b9, char b10,
              char b11, char b12, char b13, char b14, char b15) {
  return _mm_setr_epi8(b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15);
}

}  // namespace

// Record byte i of part 0 is line byte i - 1 for the date and time, line
// byte i for the type, line byte i + 2 for the start of the file name; from
// part 1 on every byte is line byte i + 2. The length bytes are put in, and
// the bytes behind the user name masked out by comparing each place with
// the name's length.
bool TakeFieldsOfReadLine(std::string_view line, TransferFields* fields) {
  if (line.size() < kShortestTransferLine) return false;
  const char* text = line.data();
  const char x = static_cast<char>(0xFF);
  const __m128i dateAndTime = Bytes(0, x, x, x, x, x, x, 0, x, x, x, x, 0, 0, 0, 0);
  const __m128i kind = Bytes(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, x, 0, 0, 0);
  const __m128i fileStart = Bytes(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, x, x);
  const __m128i lengths = Bytes(6, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 12, 0, 0);
  const __m128i fileEnd = Bytes(x, x, x, x, x, x, x, x, x, x, 0, 0, 0, 0, 0, 0);
  // The place of each byte in the user name, 127 where there is none.
  const __m128i userPlace1 = Bytes(127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 0, 1, 2, 3, 4);
  const __m128i userPlace2 = Bytes(5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20);
  const __m128i userPlace3 = Bytes(21, 22, 23, 24, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127);

  int userLength = UserNameLength(line);
  __m128i length = _mm_set1_epi8(static_cast<char>(userLength));
  __m128i part0 = _mm_or_si128(_mm_and_si128(UpperCase16(Load(text - 1)), dateAndTime),
                               _mm_and_si128(UpperCase16(Load(text)), kind));
  part0 = _mm_or_si128(_mm_or_si128(part0, _mm_and_si128(UpperCase16(Load(text + 2)), fileStart)), lengths);
  __m128i keep1 = _mm_or_si128(fileEnd, _mm_cmpgt_epi8(length, userPlace1));
  __m128i part1 = _mm_and_si128(UpperCase16(Load(text + 18)), keep1);
  part1 = _mm_or_si128(part1, _mm_slli_si128(_mm_cvtsi32_si128(userLength), kUserNameOffset - 16));
  __m128i part2 = _mm_and_si128(UpperCase16(Load(text + 34)), _mm_cmpgt_epi8(length, userPlace2));
  __m128i part3 = _mm_and_si128(UpperCase16(Load(text + 50)), _mm_cmpgt_epi8(length, userPlace3));
  fields->part_[0] = part0;
  fields->part_[1] = part1;
  fields->part_[2] = part2;
  fields->part_[3] = part3;
  return true;
}

RecordBytes TransferFields::Record() const {
  RecordBytes record;
  for (int i = 0; i < 4; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(record.data() + 16 * i), part_[i]);
  return record;
}

#else

namespace {

// Columns [column, column + Max) of a line long enough to hold them all.
template <int Max>
void StoreWhole(std::string_view text, int column, uint8_t* field) {
  field[0] = static_cast<uint8_t>(Max);
  UpperCaseBytes(text.data() + column - 1, Max, reinterpret_cast<char*>(field + 1));
}

}  // namespace

bool TakeFieldsOfReadLine(std::string_view text, TransferFields* fields) {
  if (text.size() < kShortestTransferLine) return false;
  fields->bytes_ = RecordBytes{};
  uint8_t* head = fields->bytes_.data();
  StoreWhole<6>(text, 1, head + kDateOffset);
  StoreWhole<4>(text, 8, head + kTimeOffset);
  head[kKindOffset] = static_cast<uint8_t>(UpperCaseByte(text[12]));
  StoreWhole<kFileNameMax>(text, 17, head + kFileNameOffset);
  int userLength = UserNameLength(text);
  head[kUserNameOffset] = static_cast<uint8_t>(userLength);
  UpperCaseBytes(text.data() + 29, static_cast<size_t>(userLength), reinterpret_cast<char*>(head + kUserNameOffset + 1));
  return true;
}

RecordBytes TransferFields::Record() const { return bytes_; }

#endif
