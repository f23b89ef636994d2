#include "lib.hpp"

// processEntry: the program reads neither its command line nor its environment itself.
int main() { dayloom::host::runHost(); }
