// Entry point; the command line and the application loop are filled in by the engine core.
int main() { return 0; }
