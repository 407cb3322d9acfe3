// The run's lists as one self-contained UTF-8 web page for the board's web
// site (--html=FILE), in the bulletin's look: monospace, the viewer's DOS
// colours on black, each report exactly as the text report holds it, the
// period's line included. The page runs no script and loads nothing from
// elsewhere (its security policy allows nothing but its own style), and
// every character of a report is text on it, never markup.
#ifndef KW_ANALYSER_WEB_PAGE_H_
#define KW_ANALYSER_WEB_PAGE_H_

#include <string>

#include "analyser/run_lists.h"
#include "platform/clock.h"

std::string WebPage(const RunLists& lists, const LocalTime& analysed);

#endif  // KW_ANALYSER_WEB_PAGE_H_
