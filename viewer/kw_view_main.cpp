// KW_VIEW: shows the analyser's three reports in a full-screen menu.
int main() { return 0; }
