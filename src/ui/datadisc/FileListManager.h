// The rows of a file tree shown as a flat outline: a folder row is followed
// by the rows of its contents while it is open. The model also keeps the
// path of folders the list has descended into (item 1 the place above the
// root), opens and closes folders, finds parents and children by row and
// checks moves and insertions for name clashes. Rows are numbered from 0;
// item r + 1 of the row list holds row r.
#pragma once

#include "carbon/icons/IconServices.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/collections/CCollaborator.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"
#include "src/ui/datadisc/tISOManagerNode.h"

#include <vector>

class FileListView;

class FileListManager : public CCollaborator {
public:
    FileListManager(FileListView* pane, long recordSize);
    ~FileListManager() override;

    virtual bool IsContainer(long row);
    virtual bool IsOpen(long row);
    virtual bool IsSpecial(long row);
    virtual long GetNodeLevel(long row) = 0;
    virtual void SetNodeFlags(long row, UInt16 flags) = 0;
    virtual UInt16 GetNodeFlags(long row) = 0;
    virtual long ContainedNodes(long row) = 0;
    virtual TCFString GetNodeName(long row) = 0;
    virtual Handle GetNodeIcon(long row);
    virtual IconRef GetNodeIconRef(long row, SInt16* label, IconTransformType* transform);
    virtual void PlotNodeIcon(long row, const Rect& rect, bool selected);
    virtual long InsertOneLevelDeepNodeContents(long row);
    virtual void ResetNodeFlags(long row, UInt16 bits);
    virtual bool SameName(const TCFString& a, const TCFString& b);
    virtual TCFString GetNodeMacName(long row);
    virtual void OpenNode(long row, bool all);
    virtual void CloseNode(long row, bool all);
    virtual void AppendNode(const tISOManagerNode& node);
    virtual void DeleteAllNodes();
    virtual void DeleteNode(long row);
    virtual void RemoveNode(long row);
    virtual void WriteNode(const tISOManagerNode& node, long row);
    virtual void InsertNode(const tISOManagerNode& node, long row);
    virtual void GetNode(tISOManagerNode& node, long row);
    virtual long MoveNode(long row, long target);
    virtual bool CanMove(CArray& rows, long target);
    virtual long InsertNodeContents(long row);
    virtual void NewContainerNode(long& row);
    virtual long FindNthSubnode(long row, long n);
    virtual bool NodeHasSubNode(long row, const TCFString& name);
    virtual long FindParentNode(long row);
    virtual void FindParentNodes(CArray& parents, long row);
    virtual bool NodeIsInList(CArray& rows, long row);
    virtual long GetSubNodeID(long row, const TCFString& name);
    virtual void DescendIntoNode(long row);
    virtual void ShowRoot();
    virtual long Depth();
    virtual TCFString GetDescentListNodeName(long level);
    virtual void GotoLevel(long level);
    virtual void RefreshHierarchy(long level);
    virtual long PreflightInsertion(std::vector<TFSSpec>& files, long target);
    virtual void DoAddFSSpec(const TFSSpec& spec, long& row);
    virtual bool GetResolveAliasOption() = 0;
    virtual void SetResolveAliasOption(bool resolve) = 0;
    virtual UInt32 GetDirectoryID(long row);
    virtual long GetNodeFromDirectoryID(UInt32 dirID);
    virtual void AdjustPopup();

    long CountNodes() { return fRows.GetNumItems(); }
    CArray& GetRows() { return fRows; }

protected:
    void GetDescentNode(tISOManagerNode& node, long level);

    FileListView* fPane;
    long fRecordSize;
    CArray fRows;
    CArray fDescent;
};
