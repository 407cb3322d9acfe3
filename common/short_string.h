// ShortString: a text of single code-page-865 bytes with a length and a
// declared maximum, as the board's DOS tools keep their texts. Comparisons
// are exact, byte for byte, length included. In records a ShortString<N>
// takes N + 1 bytes.
//
// Nothing is cut without saying so: a literal that does not fit fails to
// compile, a ShortString widens implicitly, and every text that may be too
// long goes through Cut (or Assign), which keeps its first characters.
#ifndef KW_COMMON_SHORT_STRING_H_
#define KW_COMMON_SHORT_STRING_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

template <int Max = 255>
class ShortString {
  static_assert(Max >= 1 && Max <= 255, "a ShortString holds 1 to 255 characters");

 public:
  static constexpr int kMax = Max;
  // Bytes that a ShortString<Max> takes in a record: length byte + characters.
  static constexpr int kStoredSize = Max + 1;

  ShortString() = default;
  // A literal, which must fit.
  template <size_t N>
    requires(N - 1 <= static_cast<size_t>(Max))
  ShortString(const char (&literal)[N]) {  // NOLINT: implicit like Pascal strings
    Assign(std::string_view(literal, N - 1));
  }
  // A shorter or equal ShortString.
  template <int M>
    requires(M <= Max)
  ShortString(const ShortString<M>& other) {  // NOLINT: widening loses nothing
    Assign(other.view());
  }

  // The first Max characters of the text.
  static ShortString Cut(std::string_view text) {
    ShortString cut;
    cut.Assign(text);
    return cut;
  }

  // Keeps the first Max characters of the text.
  void Assign(std::string_view text) {
    size_t length = std::min<size_t>(text.size(), Max);
    // memmove: the text may be a piece of this very string.
    if (length > 0) std::memmove(chars_.data(), text.data(), length);
    length_ = static_cast<uint8_t>(length);
  }

  int length() const { return length_; }
  bool empty() const { return length_ == 0; }
  const char* data() const { return chars_.data(); }
  std::string_view view() const { return std::string_view(chars_.data(), length_); }
  std::string str() const { return std::string(view()); }

  // Character at a 1-based column; 0 outside the text.
  unsigned char At(int column) const {
    return (column >= 1 && column <= length_) ? static_cast<unsigned char>(chars_[column - 1]) : 0;
  }

  // The text from a 1-based column, at most count characters; fewer (or none)
  // when the text ends earlier, as Pascal's Copy does.
  std::string_view Sub(int column, int count) const {
    if (column < 1 || count <= 0 || column > length_) return {};
    int available = length_ - column + 1;
    return std::string_view(chars_.data() + column - 1, static_cast<size_t>(std::min(count, available)));
  }

  // Appends as much of the text as fits.
  ShortString& operator+=(std::string_view text) {
    size_t room = static_cast<size_t>(Max - length_);
    size_t n = std::min(room, text.size());
    if (n > 0) std::memcpy(chars_.data() + length_, text.data(), n);
    length_ = static_cast<uint8_t>(length_ + n);
    return *this;
  }
  ShortString& operator+=(char c) { return *this += std::string_view(&c, 1); }
  template <int M>
  ShortString& operator+=(const ShortString<M>& other) {
    return *this += other.view();
  }

  // Writes the length byte and the characters into kStoredSize bytes; the
  // bytes behind the last character are written as zeros.
  void Store(uint8_t* out) const {
    out[0] = length_;
    std::memcpy(out + 1, chars_.data(), length_);
    std::memset(out + 1 + length_, 0, static_cast<size_t>(Max - length_));
  }
  // Reads kStoredSize bytes; a length byte above Max is taken as Max.
  static ShortString Load(const uint8_t* in) {
    ShortString s;
    s.length_ = std::min<uint8_t>(in[0], static_cast<uint8_t>(Max));
    std::memcpy(s.chars_.data(), in + 1, s.length_);
    return s;
  }

 private:
  uint8_t length_ = 0;
  std::array<char, Max> chars_{};
};

template <int A, int B>
bool operator==(const ShortString<A>& a, const ShortString<B>& b) {
  return a.view() == b.view();
}
template <int A>
bool operator==(const ShortString<A>& a, std::string_view b) {
  return a.view() == b;
}
template <int A>
bool operator==(const ShortString<A>& a, const char* b) {
  return a.view() == std::string_view(b);
}

// Concatenation keeps at most 255 characters, as a Pascal string expression
// does.
template <int A>
ShortString<255> operator+(const ShortString<A>& a, std::string_view b) {
  ShortString<255> joined(a);
  joined += b;
  return joined;
}
template <int A, int B>
ShortString<255> operator+(const ShortString<A>& a, const ShortString<B>& b) {
  ShortString<255> joined(a);
  joined += b.view();
  return joined;
}
template <int A>
ShortString<255> operator+(std::string_view a, const ShortString<A>& b) {
  ShortString<255> joined = ShortString<255>::Cut(a);
  joined += b.view();
  return joined;
}

#endif  // KW_COMMON_SHORT_STRING_H_
