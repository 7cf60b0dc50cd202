#include "run.h"

int main(int argc, char** argv) { return vantorctl::run(argc, argv); }
