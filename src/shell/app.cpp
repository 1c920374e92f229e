/*
 * Starts the program by handing its arguments to the shell.
 */
#include "shell/app.h"

int main(int argc, char** argv) { velmoran::shell::run(argc, argv); }
