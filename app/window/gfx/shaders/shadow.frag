// Depth only: no colour is written.
void main() {}
