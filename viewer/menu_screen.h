// MenuScreen: the viewer's framed menu, which shows a report for F, D or U
// and ends on Esc.
#ifndef KW_VIEWER_MENU_SCREEN_H_
#define KW_VIEWER_MENU_SCREEN_H_

// Checks the reports (ending the program if one is missing), then draws the
// menu and acts on one key per pass. Returns after Esc, with the screen
// cleared in light grey.
void MenuScreen();

#endif  // KW_VIEWER_MENU_SCREEN_H_
