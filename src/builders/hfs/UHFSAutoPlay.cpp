/*
 * Keeps the auto-start preference as a QuickTime preference: one atom of two bytes, audio CD
 * auto-play first, then CD-ROM auto-start.
 */
#include "src/builders/hfs/UHFS.h"

#include "quicktime/QuickTimePreferences.h"

namespace {

constexpr OSType kAutoPlay = 'aply';

} // namespace

void UHFS::GetAutoStartPrefs(QTAutoStartPrefsRecord& record) {
    // Both flags start at 0 and stay so when the preference is missing or malformed.
    record = QTAutoStartPrefsRecord();
    QTAtomContainer preference = nullptr;
    if (GetQuickTimePreference(kAutoPlay, &preference) != noErr || !preference) return;
    QTAtom atom = QTFindChildByIndex(preference, kParentAtomIsContainer, kAutoPlay, 1, nullptr);
    long size = 0;
    Ptr data = nullptr;
    // The size must be exactly 2 before either byte is read. The data belongs to the container, so
    // it is copied out before the container is disposed of.
    if (atom && QTGetAtomDataPtr(preference, atom, &size, &data) == noErr && size == 2) {
        record.CDAudioAutoPlay = UInt8(data[0]);
        record.CDROMAutoStart = UInt8(data[1]);
    }
    QTDisposeAtomContainer(preference);
}

void UHFS::SetAutoStartPrefs(const QTAutoStartPrefsRecord& record) {
    QTAtomContainer preference = nullptr;
    if (QTNewAtomContainer(&preference) != noErr) return;
    const UInt8 data[2] = {record.CDAudioAutoPlay, record.CDROMAutoStart};
    if (QTInsertChild(preference, kParentAtomIsContainer, kAutoPlay, 1, 0, sizeof data, data, nullptr) == noErr)
        SetQuickTimePreference(kAutoPlay, preference);
    QTDisposeAtomContainer(preference);
}
