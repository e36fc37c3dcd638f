// The MMC commands the recorders send, built byte by byte and passed to the
// device layer with their data; replies are picked apart by the records of
// MMCRecords.h. Every call answers the device layer's 16-bit code (0, 2 for
// CHECK CONDITION, 8 for BUSY, or a negative error) unless it says otherwise;
// sense data is left for the caller to request. Time-outs are in ticks, 0
// meaning the device layer's default.
#pragma once

#include "src/recording/devices/DeviceTypes.h"
#include "src/recording/mmc/MMCRecords.h"

class UMMC {
public:
    static constexpr OSErr kTimedOutErr = -5001;

    // Identification.
    static Boolean IsCDROM(DeviceRef device);
    // A CD-ROM drive whose capabilities page shows CD-R writing and whose
    // write parameters page reads; isMMC3, when given, tells whether it
    // reports MMC-3.
    static Boolean IsMMCCDRecorder(DeviceRef device, Boolean* isMMC3);

    // Mode pages, read once the drive is past any becoming-ready or reset
    // condition.
    static OSErr GetCapabilitiesAndStatusPage(DeviceRef device, tCDCapabilitiesAndStatusPage& page);
    static OSErr GetWriteParametersPage(DeviceRef device, tWriteParametersPage& page);

    // Busy conditions: a CHECK CONDITION whose sense says the drive is
    // becoming ready or was reset or changed medium (the sense is consumed).
    static Boolean DeviceIsBusy(DeviceRef device, OSErr code);
    // Waits while TEST UNIT READY reports a busy condition; kTimedOutErr when
    // it still does after ten seconds.
    static OSErr EatBusyConditions(DeviceRef device);

    // READ CD of count blocks of blockSize bytes; flags 0 chooses them from
    // the block size (2048, 2056 or 2352). A recovered error counts as success;
    // after retries + 1 failed tries the last try's additional sense code, when
    // there is one, is the answer.
    static OSErr ReadCD(DeviceRef device, char* buffer, long first, long count, long blockSize, UInt8 flags,
                        UInt8 subchannel, short retries);

    // Disc state.
    // received, when given, tells how many bytes of the reply arrived.
    static OSErr ReadTOC(DeviceRef device, UInt8 format, UInt8 trackOrSession, UInt16 length, char* buffer,
                         long* received = nullptr);
    // The whole record, as its length word announces it, must arrive:
    // UDevices::kBadReplyErr otherwise.
    static OSErr ReadDiscInformation(DeviceRef device, tDiscInformationBlock& block);
    static OSErr ReadTrackInformation(DeviceRef device, tTrackInformationBlock& block, UInt8 track);
    // Whether a reply whose first word announces the bytes after it is whole:
    // at least `least` bytes announced and, as far as `asked` reaches, arrived.
    static Boolean ReplyIsWhole(const UInt8* reply, long asked, long received, long least);
    // Either pointer may be null.
    static OSErr ReadBufferCapacity(DeviceRef device, long* bufferLength, long* blankLength);

    // Closing.
    static OSErr CloseSessionOrTrack(DeviceRef device, Boolean immediate, Boolean session, Boolean track,
                                     UInt8 number);
    static OSErr CloseSession(DeviceRef device, Boolean immediate);
    static OSErr CloseTrack(DeviceRef device, UInt8 track, Boolean immediate);
    static OSErr StopBackgroundFormat(DeviceRef device);

    // Speeds as multiples of the medium's base speed; 63 asks for the
    // fastest, -1 for the drive's optimum.
    static OSErr SetCDWriteSpeed(DeviceRef device, short speed, Boolean optimumWriteSpeedControl);
    static OSErr SetDVDWriteSpeed(DeviceRef device, short speed);

    static OSErr FormatUnit(DeviceRef device, Boolean completeList, UInt8 formatCode, char* data, long length);
    // Sends length bytes; the CDB carries length / unit. A unit below 1 is -50.
    static OSErr WriteBuffer(DeviceRef device, UInt8 mode, UInt8 bufferID, UInt32 offset, char* data, long length,
                             long unit);

    // The CD write speed in kB/s that SET CD SPEED asks for, and the DVD one.
    static UInt16 CDWriteSpeedField(short speed);
    static UInt16 DVDWriteSpeedField(short speed);
};
