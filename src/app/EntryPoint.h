#pragma once

#include <functional>

// The console face: takes the command line as typed (program name included) and answers the
// exit code.
using ConsoleFace = std::function<int(int argc, char* argv[])>;

// The tool's entry point. Both executables install their platform first and then hand the
// command line to it unchanged (program name included). Answers the process exit code.
int telquinMain(int argc, char* argv[]);
// The same with the console face given, e.g. to see what reaches it.
int telquinMainWithConsoleFace(int argc, char* argv[], const ConsoleFace& consoleFace);
