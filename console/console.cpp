// Placeholder console (plain output only) until the real console lands.
#include "console/console.h"

#include <unistd.h>

#include <string>

void ConsoleStart(ConsoleOptions) {}
void ClearScreen() {}
void GotoXY(int, int) {}
void SetColour(int) {}
void WriteText(std::string_view text) { ssize_t r = write(1, text.data(), text.size()); (void)r; }
void WriteChar(unsigned char c) { WriteText(std::string_view(reinterpret_cast<char*>(&c), 1)); }
void WriteLineEnd() { WriteText("\r\n"); }
void WriteLine(std::string_view text) { WriteText(text); WriteLineEnd(); }
void ConsoleFlush() {}
bool KeyPressed() { return false; }
unsigned char ReadKey() { return 27; }
