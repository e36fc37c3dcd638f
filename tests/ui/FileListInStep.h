// The check that a data disc's file list says what its builder holds: one
// row per visible entry in tree order (a folder's entries follow it while
// its stored flags say open), each naming its entry by directory id and
// index, with the user flags the builder keeps for it. Given the list pane
// too, its rows must be as many as the model's.
//
// Usable by any test of a list over a CISOBuilderManager: call it after
// every edit.
#pragma once

#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/framework/tables/CTable.h"
#include "src/ui/datadisc/FileListManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace filelist {

// The rows the tree asks for below dir, dir's own row first.
inline void ExpectedRows(CISOBuilder& builder, UInt32 dir, std::vector<tISOManagerNode>& rows) {
    long flags = 0;
    builder.GetUserFlags(dir, 0, flags);
    rows.push_back({UInt16(flags), dir, 0});
    if (!(flags & kNodeOpen)) return;
    for (long i = 1; i <= builder.GetNumSubnodes(dir); ++i) {
        tISO9660Node info{};
        ASSERT_EQ(builder.GetNodeInfo(dir, i, info), noErr);
        if (info.subdirectoryID) {
            ExpectedRows(builder, info.subdirectoryID, rows);
        } else {
            builder.GetUserFlags(dir, i, flags);
            rows.push_back({UInt16(flags), dir, SInt32(i)});
        }
    }
}

// For a list at the top (not descended into a folder).
inline void ExpectRowsInStep(CISOBuilder& builder, FileListManager& manager, const CTable* pane = nullptr) {
    std::vector<tISOManagerNode> expected;
    if (builder.GetRoot()) ExpectedRows(builder, builder.GetRoot()->GetID(), expected);
    ASSERT_EQ(manager.CountNodes(), long(expected.size()));
    if (pane) {
        EXPECT_EQ(pane->GetRowCount(), manager.CountNodes());
    }
    for (long r = 0; r < manager.CountNodes(); ++r) {
        tISOManagerNode row;
        manager.GetNode(row, r);
        EXPECT_EQ(row.dirID, expected[r].dirID) << "row " << r;
        EXPECT_EQ(row.index, expected[r].index) << "row " << r;
        EXPECT_EQ(manager.GetNodeFlags(r), expected[r].flags) << "row " << r;
    }
}

} // namespace filelist
