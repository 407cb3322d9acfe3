// KW_VIEW: shows the analyser's reports in a full-screen menu.
#include "viewer/run_viewer.h"

int main(int argc, char** argv) { RunViewer(argc, argv, ScreenCheck::kTerminal); }
