// A file filter in the older form some callers have: it names the files to
// hide. CNavFileFilterForStandard puts one in front of the file dialogs.
#pragma once

class TFSSpec;

class CStandardFileFilter {
public:
    virtual ~CStandardFileFilter() = default;
    // True for a file the dialog is not to list.
    virtual bool FilterFile(const TFSSpec& spec) = 0;
    // True for a folder the dialog is not to list.
    virtual bool FilterFolder(const TFSSpec& spec) = 0;
};
