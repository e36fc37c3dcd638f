#pragma once

#include <string>

// The program's own folder of settings: $XDG_CONFIG_HOME/Kavor when that is an
// absolute path, else ~/.config/Kavor (the home from $HOME, else the password
// database). It is named, not made.
std::string KavorConfigFolder();
