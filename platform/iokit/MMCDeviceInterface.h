// Shared use of an authoring device: a fixed set of calls that let other
// clients of the drive go on working. Each call that runs a command reports
// its status, its sense (for CHECK CONDITION) and the bytes really moved.
#pragma once

#include "iokit/SCSIChannel.h"

#include <memory>

class SCSITaskDeviceInterface;

class MMCDeviceInterface {
public:
    MMCDeviceInterface(std::shared_ptr<SCSIDeviceBackend> backend, std::unique_ptr<SCSIChannel> channel);

    IOReturn Inquiry(void* buffer, UInt32 size, SCSIResult& outcome);
    IOReturn TestUnitReady(SCSIResult& outcome);
    IOReturn GetConfiguration(UInt8 rt, UInt16 startingFeature, void* buffer, UInt16 size,
                              SCSIResult& outcome);
    IOReturn ModeSense10(bool llbaa, bool dbd, UInt8 pageControl, UInt8 pageCode, void* buffer, UInt16 size,
                         SCSIResult& outcome);
    // MODE SELECT(10) of a write parameters page (header included in buffer).
    IOReturn SetWriteParametersModePage(void* buffer, UInt8 size, SCSIResult& outcome);
    // 1 when the tray is open, 0 when it is closed.
    IOReturn GetTrayState(UInt8* trayState);
    // 0 closes (loads) the tray, 1 opens it.
    IOReturn SetTrayState(UInt8 trayState);
    IOReturn ReadTableOfContents(UInt8 msf, UInt8 format, UInt8 trackSessionNumber, void* buffer, UInt16 size,
                                 SCSIResult& outcome);
    IOReturn ReadDiscInformation(void* buffer, UInt16 size, SCSIResult& outcome);
    IOReturn ReadTrackInformation(UInt8 addressType, UInt32 address, void* buffer, UInt16 size,
                                  SCSIResult& outcome);
    IOReturn ReadDVDStructure(UInt32 address, UInt8 layer, UInt8 format, void* buffer, UInt16 size,
                              SCSIResult& outcome);
    // READ CD: count sectors of the expected type (0 any) from first on, the
    // fields that byte 9 selects, and the sub-channel of byte 10. Reading
    // leaves the drive as it was, so other clients may read alongside.
    IOReturn ReadCD(UInt8 sectorType, UInt32 first, UInt32 count, UInt8 fields, UInt8 subChannel,
                    void* buffer, UInt32 size, SCSIResult& outcome);
    // The device's task interface (one per MMC interface).
    std::shared_ptr<SCSITaskDeviceInterface> GetSCSITaskDeviceInterface();

private:
    IOReturn Run(const UInt8* cdb, UInt8 cdbLength, int direction, void* buffer, UInt64 length,
                 SCSIResult& outcome);

    std::shared_ptr<SCSIDeviceBackend> fBackend;
    std::unique_ptr<SCSIChannel> fChannel;
    std::shared_ptr<SCSITaskDeviceInterface> fTaskInterface;
};
