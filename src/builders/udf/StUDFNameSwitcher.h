// Between builds the tree of a UDF builder carries its own names (naming 2);
// the names of the bridge's ISO side are made and used under another naming
// for the time of one scope.
#pragma once

class CISOBuilder;

class StUDFNameSwitcher {
public:
    StUDFNameSwitcher(CISOBuilder* builder, unsigned char naming);
    ~StUDFNameSwitcher();
    StUDFNameSwitcher(const StUDFNameSwitcher&) = delete;
    StUDFNameSwitcher& operator=(const StUDFNameSwitcher&) = delete;

private:
    CISOBuilder* fBuilder;
};
