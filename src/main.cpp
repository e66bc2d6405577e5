/*
 * Passes the process arguments to the shell and returns its result as the exit status.
 */
#include "shell/run.h"

int main(int argc, char** argv) { return tavorin::shell::run(argc, argv); }
