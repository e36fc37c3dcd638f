// The filter of the file dialogs: which items a dialog lists. The default
// accepts every visible file and folder; subclasses narrow it.
#pragma once

#include "appleevents/AEDataModel.h"
#include "carbon/navigation/Navigation.h"
#include "files/Files.h"

class TFSSpec;

class CNavigationFilter {
public:
    CNavigationFilter() = default;
    virtual ~CNavigationFilter() = default;

    virtual bool FileAccepted(const TFSSpec& spec, const FInfo& finderInfo);
    virtual bool AcceptDirectories();
    virtual bool AcceptInvisibles();
    // The dialog's question about one item ('fss ' or 'fsrf' descriptor; info
    // a NavFileOrFolderInfo). Items of other kinds pass; an invisible item
    // only when AcceptInvisibles; then folders by AcceptDirectories and files
    // by FileAccepted. A failure in those answers refuses the item.
    virtual bool ObjectFilter(AEDesc* item, void* info, void* callBackData, short filterMode);

    // The catalog parameter block of the item the file reference names
    // (volume, parent folder, name); the result of the catalog call.
    static OSErr GetInfoPBRecFromFSSpec(const TFSSpec& spec, CInfoPBRec& pb);

    // The filter of the dialog being run; read only while it runs.
    static CNavigationFilter* sCurrentFilter;
    // The routine handed to the dialogs: asks sCurrentFilter.
    static Boolean MyNavObjectFilter(AEDesc* item, void* info, void* callBackData, NavFilterModes filterMode);
};
