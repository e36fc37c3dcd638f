/*
 * Gives fixed answers for a system whose one script is Roman; the keyboard layout address is the
 * one value fetched from elsewhere.
 */
#include "carbon/processes/ScriptManager.h"

#include "carbon/events/Events.h"

namespace {

// The system and current script placeholders both stand for Roman here.
bool IsRoman(short script) { return script == smRoman || script == smSystemScript || script == smCurrentScript; }

} // namespace

long GetScriptManagerVariable(short selector) {
    switch (selector) {
    case smSysScript:
    case smKeyScript:
        return smRoman;
    case smKCHRCache:
        return long(reinterpret_cast<intptr_t>(GetUSKeyboardLayout()));
    default:
        return 0;
    }
}

long GetScriptVariable(short script, short selector) {
    if (!IsRoman(script))
        return 0;
    // Roman's key layout ('KCHR' 0, US), encoding (Mac Roman) and language
    // (English) are all number 0.
    return selector == smScriptEnabled ? 0xFF : 0;
}

Boolean FillParseTable(CharByteTable table, ScriptCode script) {
    // Cleared before the script is checked, so the caller has a usable table even when the answer
    // is false.
    for (int i = 0; i < 256; ++i)
        table[i] = 0;
    return IsRoman(script);
}
