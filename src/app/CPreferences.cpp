#include "src/app/CPreferences.h"

CPreferences* gPrefs = nullptr;

CPreferences::~CPreferences() = default;
