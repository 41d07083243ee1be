// A library with nothing in it. The Windows program's tests put copies where a library loaded by name might be
// looked for, and see which of those places the program lets the application library load it from.
extern "C" __declspec(dllexport) int tovaka_probe(void) { return 1; }
