/*
 * The entry point hands the command line straight to lib::run.
 */
#include "run.h"

int main(int argc, char** argv) { lib::run(argc, argv); }
