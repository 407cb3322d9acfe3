// KW_TALLY: turns the board's transfer and caller logs into three top lists.
int main() { return 0; }
