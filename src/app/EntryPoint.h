#pragma once

// The tool's entry point. Both executables install their platform first and then hand the
// command line to it unchanged (program name included). Answers the process exit code.
int telquinMain(int argc, char* argv[]);
