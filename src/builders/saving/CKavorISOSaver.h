// Connects an ISO builder to a document for one track: the builder's options
// and the table of the volumes its tree refers to go into the track's
// configuration record, the tree into the document's data fork. When a
// document is opened, volumes that are not mounted are reported and the user
// may open it without their items.
#pragma once

#include "src/builders/saving/CISOSaver.h"
#include "src/builders/iso/tISOBuilderConfiguration.h"

#include <memory>

class CISOBuilder;
class CKavorSaver;

class CKavorISOSaver : public CISOSaver {
public:
    static constexpr short kMissingVolumeAlert = 622;

    CKavorISOSaver(CKavorSaver& saver, short track);
    ~CKavorISOSaver() override;

    // The volume the saved one resolved to, or 1000 when it is offline or not
    // in the table.
    short MapVRefNum(short saved) override;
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

    std::unique_ptr<tISOBuilderConfiguration> fConfiguration;
    CKavorSaver& fSaver;
    short fTrack;
};
