// Code page 865 to and from the API's UTF-16 (wchar_t is 16 bits on Windows).
#include "platform/wide_text_win32.h"

#include "common/cp865_unicode.h"

bool WideName(std::string_view dosName, std::wstring* wide) {
  if (dosName.find('\0') != std::string_view::npos) return false;
  std::u16string text = Cp865ToUtf16(dosName);
  wide->assign(text.begin(), text.end());
  return true;
}

wchar_t Cp865WideChar(unsigned char byte) { return static_cast<wchar_t>(Cp865ToUnicode(byte)); }

std::string NarrowText(std::wstring_view wide) {
  std::u16string text(wide.begin(), wide.end());
  return Utf16ToCp865(text);
}
