#pragma once

// Diagnostic output goes to the console of the command prompt that started the program; under a debugger without
// one the program opens its own; started from the desktop it has none.
void AttachOrOpenConsole();

// Opens a console window for the process and routes standard output and standard error to it.
void OpenDebugConsole();
