// An executable that only carries a version resource for the version-text
// tests to read.
int main() { return 0; }
