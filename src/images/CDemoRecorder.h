// The base of every recorder without a drive behind it (image file, hard
// disk, tape, network): the whole write pipeline runs through it unchanged,
// while every operation that would address a device answers at once with a
// fixed result. Only its subclasses are made.
#pragma once

#include "src/recording/CRecorder.h"

class CDemoRecorder : public CRecorder {
public:
    ~CDemoRecorder() override = default;

    void GetRecorderInfo(tRecorderInfo& info) override;
    void CheckRecorderCapabilities() override;
    short GetFirmware(unsigned char* revision) override;
    void GetDescription(TCFString& name, TCFString& text) override;
    void ResetMemory() override {}
    short StartUnit() override { return 0; }
    short Eject() override { return 0; }
    short EjectSynchronous() override { return 0; }
    short MediumRemoval(short) override { return 0; }
    short TestUnitReady() override { return 0; }
    short RezeroUnit() override { return 0; }
    short DoSelfTest() override { return 0; }
    short Recover() override { return 0; }
    short FlushCache() override { return 0; }
    short SelectBlockSize(short) override { return 0; }
    short ReadBlocks(long, long, char*, short) override { return 0; }
    short GetFreeSpace(long* freeSectors) override;
    short ReadTOC(tTrackList* tracks) override;
    short ReadSessions(tSessionList* sessions) override;
    // Nothing to read: 2.
    short ReadTrackInfo(tReadTrackInfoData*, short, short) override { return 2; }
    short GetDiscApplicationCode(unsigned char* code) override;
    short ReadBarcode() override;
    void GetSenseData() override;
    // A cancelled write answers 0.
    short WriteDisc(CDisc* disc, unsigned char closeDisc, unsigned char discAtOnce,
                    CProgressIndicator* progress) override;
    // Discards the data; 2 once the write was cancelled.
    short Write(char* buffer, long count, short blockSize) override;
    short Fixate(char, unsigned char) override { return 0; }
    void CancelBurn() override;
    short DAOWriteLeadIn(CDisc* disc) override;
    short DAOWriteLeadOut(CDisc* disc) override;
    short DAOInit(CDisc*, unsigned char) override { return 0; }
    short DAOCleanup(CDisc*) override { return 0; }

protected:
    CDemoRecorder();

    // The writer description's name: item of string list listID, at most
    // 31 characters.
    void SetName(short listID, short item);
    void SetHasBarcodeReader(bool has);
    // The feature sets of every recorder that writes the post-gap itself.
    void SetWritesPostGap();
    // Whether the last write was cancelled, also once it is over (the base
    // forgets it when its write ends).
    bool WriteWasCancelled() const { return fWriteCancelled; }
    // A write whose own steps come before the base's write starts afresh.
    void ForgetWriteCancelled() { fWriteCancelled = false; }

private:
    std::atomic<bool> fWriteCancelled{false};
};
