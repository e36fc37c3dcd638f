// The rows of a data disc's file tree. Every edit is made in the builder
// first and then mirrored into the rows, so the list is never rebuilt for an
// ordinary edit; each row's open state is kept in the builder as the node's
// user flags, so it survives closing the parent and rebuilding the rows.
#pragma once

#include "src/ui/datadisc/FileListManager.h"

class CISOBuilder;

class CISOBuilderManager : public FileListManager {
public:
    CISOBuilderManager(FileListView* pane, CISOBuilder* builder);
    ~CISOBuilderManager() override;

    long GetNodeLevel(long row) override;
    void SetNodeFlags(long row, UInt16 flags) override;
    UInt16 GetNodeFlags(long row) override;
    long ContainedNodes(long row) override;
    TCFString GetNodeName(long row) override;
    Handle GetNodeIcon(long row) override;
    IconRef GetNodeIconRef(long row, SInt16* label, IconTransformType* transform) override;
    void PlotNodeIcon(long row, const Rect& rect, bool selected) override;
    long InsertOneLevelDeepNodeContents(long row) override;
    bool SameName(const TCFString& a, const TCFString& b) override;
    TCFString GetNodeMacName(long row) override;
    void RemoveNode(long row) override;
    long MoveNode(long row, long target) override;
    void NewContainerNode(long& row) override;
    bool NodeHasSubNode(long row, const TCFString& name) override;
    long FindParentNode(long row) override;
    void ShowRoot() override;
    TCFString GetDescentListNodeName(long level) override;
    long PreflightInsertion(std::vector<TFSSpec>& files, long target) override;
    void DoAddFSSpec(const TFSSpec& spec, long& row) override;
    bool GetResolveAliasOption() override;
    void SetResolveAliasOption(bool resolve) override;
    UInt32 GetDirectoryID(long row) override;
    long GetNodeFromDirectoryID(UInt32 dirID) override;

    virtual Int64 GetNodeSize(long row);
    virtual bool IsCommonData(long row);
    virtual short GetSessionState(long row);
    virtual bool IsRTF(long row, unsigned char* mixedForm);
    virtual OSErr SetIsRTF(long row, unsigned char isRTF, unsigned char mixedForm);
    virtual void InsertRootNode(long row);
    virtual CISOBuilder* GetISOBuilder() { return fBuilder; }
    virtual bool GetNodeFSSpec(long row, TFSSpec& spec);

    // Renumbers the file rows of dirID from row on: each row at exactly
    // level counts one position, starting at index.
    void StreamlineISOIndexes(long row, UInt32 dirID, long index, long level);

private:
    tISOManagerNode RowOf(long row);
    TCFString NameOf(const tISOManagerNode& node);
    // The record of entry index of dir, with its stored flags (or, when none
    // are stored yet, its flags stored).
    tISOManagerNode RecordOf(UInt32 dir, long index);
    bool LongNames();
    unsigned char UpdateFlag();
    // The folder to add into for row, and the row that shows it (-1: none).
    UInt32 TargetFolder(long& row);
    void DeleteContentRows(long row);
    // Shows the entry named name of dir below the folder row parent when
    // that row shows its contents; the entry's row or -1.
    long InsertEntryRow(long parent, UInt32 dir, const TCFString& name);
    void AddToEmptyDisc(const TFSSpec& spec, long& row);

    TCFString fNewFolderName;
    TCFString fDefaultVolumeName;
    CISOBuilder* fBuilder;
};
