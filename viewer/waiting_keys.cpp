// Reading the keyboard the way the menu and the report page do.
#include "viewer/waiting_keys.h"

#include "console/console.h"

void DiscardWaitingKeys() {
  while (KeyPressed()) ReadKey();
}

unsigned char ReadOneKey() {
  ConsoleFlush();  // the screen must be complete before we wait on the operator
  DiscardWaitingKeys();
  unsigned char key = ReadKey();
  DiscardWaitingKeys();
  return key;
}
