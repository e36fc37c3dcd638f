// Connects an ISO builder to a document for one track: the builder's options
// and the table of the volumes its tree refers to go into the track's
// configuration record, the tree into the document's data fork. When a
// document is opened, volumes that are not mounted are reported and the user
// may open it without their items.
#pragma once

#include "src/builders/saving/CISOSaver.h"
#include "src/builders/iso/tISOBuilderConfiguration.h"

#include <map>
#include <memory>
#include <set>
#include <utility>

class CISOBuilder;
class CKavorSaver;

class CKavorISOSaver : public CISOSaver {
public:
    static constexpr short kMissingVolumeAlert = 622;
    // The track's table of the folders its tree's items come from: a count,
    // then for each folder the volume and folder id the tree keeps and the
    // id of the folder's alias, all big-endian.
    static constexpr OSType kFolderTableType = 'KFol';
    static constexpr long kFolderEntrySize = 8;
    // Alias ids are 16-bit: folders past this many keep their ids only.
    static constexpr long kMaxFolderReferences = 8000;

    CKavorISOSaver(CKavorSaver& saver, short track);
    ~CKavorISOSaver() override;

    // The volume the saved one resolved to, or 1000 when it is offline or not
    // in the table.
    short MapVRefNum(short saved) override;
    void NoteSourceFolder(short vRefNum, UInt32 dirID) override;
    UInt32 MapDirID(short savedVRefNum, UInt32 saved) override;
    void ReadData(void* data, long count) override;
    void WriteData(void* data, long count) override;

    // True when items of missing volumes were dropped. Declining to go on
    // without a volume cancels the document's opening and raises 1.
    virtual bool Open(CISOBuilder* builder);
    virtual void Save(CISOBuilder* builder);

    const tISOBuilderConfiguration& GetConfiguration() const { return *fConfiguration; }

private:
    // The stored count, refused above the table's room.
    long VolumeCount() const;
    bool ResolveVolumes();
    void SaveFolderReferences();
    void ResolveFolderReferences();

    std::unique_ptr<tISOBuilderConfiguration> fConfiguration;
    CKavorSaver& fSaver;
    short fTrack;
    std::set<std::pair<short, UInt32>> fSourceFolders;
    std::map<std::pair<short, UInt32>, UInt32> fFolderIDs;
};
