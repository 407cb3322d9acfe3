// Code-page-865 texts and the UTF-16 texts of the Windows API, for the
// Windows files of the platform only.
#ifndef KW_PLATFORM_WIDE_TEXT_WIN32_H_
#define KW_PLATFORM_WIDE_TEXT_WIN32_H_

#include <string>
#include <string_view>

// The name a DOS name stands for on a Windows disk: each byte as its
// Unicode character, so "BJ\x9DRN.LOG" is the "BJØRN.LOG" that Explorer
// shows. False for a name holding a NUL, which the API would cut short.
bool WideName(std::string_view dosName, std::wstring* wide);

// One byte's character, for the way out, where nothing is allocated.
wchar_t Cp865WideChar(unsigned char byte);

// A UTF-16 text of the API in code page 865.
std::string NarrowText(std::wstring_view wide);

#endif  // KW_PLATFORM_WIDE_TEXT_WIN32_H_
