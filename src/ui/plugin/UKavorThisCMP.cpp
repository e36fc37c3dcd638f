#include "src/ui/plugin/UKavorThisCMP.h"

#include "base/MacErrors.h"
#include "src/foundation/core/Fail.h"

void UKavorThisCMP::Init() {}

bool UKavorThisCMP::IsInstalled() {
    Fail(paramErr);
    return false;
}

void UKavorThisCMP::Install() {
    Fail(paramErr);
}

void UKavorThisCMP::Deinstall() {
    Fail(paramErr);
}

bool UKavorThisCMP::NeedsRestart() {
    return false;
}
