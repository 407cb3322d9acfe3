// KW_VIEW_FAULTS: KW_VIEW over the fault seam, driven through pipes by the
// tests, its screen read as plain text; so it does not ask for a terminal.
#include "viewer/run_viewer.h"

int main(int argc, char** argv) { RunViewer(argc, argv, ScreenCheck::kNone); }
