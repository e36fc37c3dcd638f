/*
 * Routes reports of unresolved aliases to the presenter in cPresenter, or to standard error while
 * it is null.
 */
#include "src/foundation/files/UAliases.h"

#include <cstdio>

UAliases::Presenter* UAliases::cPresenter = nullptr;

namespace {

void PrintLine(const TCFString& path) {
    char text[4096];
    std::fprintf(stderr, "Kavor: an alias could not be resolved: %s\n", path.UTF8(sizeof text - 1, text));
}

} // namespace

void UAliases::SetPresenter(Presenter* presenter) {
    cPresenter = presenter;
}

void UAliases::ReportUnresolvableAlias(const TFSSpec& spec) {
    // Uses the path form that yields an empty string, not an exception, when no URL can be made.
    TCFString path = spec.GetFullPath(kCFURLPOSIXPathStyle);
    if (cPresenter)
        cPresenter->PostNote(path);
    else
        PrintLine(path);
}

void UAliases::ReportUnresolvableAliases(const std::vector<TFSSpec>& specs) {
    if (specs.empty()) return;
    if (specs.size() == 1) {
        ReportUnresolvableAlias(specs.front());
        return;
    }
    // Every item is resolved before the presenter is checked, so a missing one throws before
    // anything is shown or printed.
    std::vector<FSRef> refs;
    for (const TFSSpec& spec : specs)
        refs.push_back(spec.GetFSRef());
    if (cPresenter) {
        cPresenter->ShowList(refs);
        return;
    }
    for (const TFSSpec& spec : specs)
        PrintLine(spec.GetFullPath(kCFURLPOSIXPathStyle));
}
