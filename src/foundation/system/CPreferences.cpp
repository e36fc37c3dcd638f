#include "src/foundation/system/CPreferences.h"

CPreferences* gPrefs = nullptr;

CPreferences::~CPreferences() = default;
