// Asking for a pass phrase on the terminal a run without windows was started
// from: the prompt on standard error, the answer read from standard input
// with echo off, so the pass phrase never shows on the screen.
#pragma once

#include "base/MacTypes.h"

#include <string>

class TerminalPassphrase {
public:
    // Whether standard input and standard error are both a terminal.
    static bool IsAvailable();
    // One line read without echo (its line end dropped) after the prompt;
    // -128 at the end of input or an interrupted read, -50 without a
    // terminal. The answer holds nothing but the line.
    static OSStatus Ask(const std::string& prompt, std::string& answer);
    // A line of text on standard error, for messages between questions.
    static void Tell(const std::string& text);
};
