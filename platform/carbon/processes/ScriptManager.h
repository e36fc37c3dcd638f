// The Script Manager's answers. The platform runs one script system, Roman,
// with the US keyboard layout; no script here has two-byte characters.
#pragma once

#include "base/MacTypes.h"

enum : ScriptCode {
    smRoman = 0,
    smSystemScript = -1,
    smCurrentScript = -2,
};

// Script Manager variables (GetScriptManagerVariable).
enum : short {
    smSysScript = 18,
    smKeyScript = 22,
    smDoubleByte = 36,
    smKCHRCache = 38,
};

// Variables of one script (GetScriptVariable).
enum : short {
    smScriptEnabled = 4,
    smScriptEncoding = 26,
    smScriptLang = 28,
    smScriptKeys = 32,
};

// Answers 0 for variables not listed above. smKCHRCache is the address of the
// keyboard layout in use (the built-in US layout), for KeyTranslate.
long GetScriptManagerVariable(short selector);
long GetScriptVariable(short script, short selector);

// One entry per byte value: 1 where the byte starts a two-byte character, else
// 0. Returns false (and an all-zero table) for a script that is not installed.
using CharByteTable = char[256];
Boolean FillParseTable(CharByteTable table, ScriptCode script);
