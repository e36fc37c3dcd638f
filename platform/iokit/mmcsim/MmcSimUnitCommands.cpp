// Identification and unit control: TEST UNIT READY, REQUEST SENSE, INQUIRY,
// START STOP UNIT, PREVENT ALLOW MEDIUM REMOVAL, SEND DIAGNOSTIC.
#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimCommand.h"
#include "iokit/mmcsim/MmcSimCommandTable.h"
#include "iokit/mmcsim/MmcSimDrive.h"

#include <string>

namespace {

constexpr int kStandardInquirySize = 36;

// Fills exactly width bytes: longer text is cut, shorter text is padded with spaces, and no
// terminating zero is written.
void PutPadded(UInt8* out, const std::string& text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        out[i] = i < text.size() ? UInt8(text[i]) : ' ';
}

// CheckIdle itself puts the failure into the command, so its result needs no handling here.
void TestUnitReady(MmcSimDrive& drive, MmcSimCommand& command) {
    drive.CheckIdle(command);
}

// Reports the stored error once, or probes the drive when none is stored. It doesn't run CheckIdle
// on its own command, so a drive that isn't ready can still deliver its sense.
void RequestSense(MmcSimDrive& drive, MmcSimCommand& command) {
    MmcSimDrive::State& state = drive.GetState();
    SCSI_Sense_Data sense = state.lastSense;
    if (sense.bytes[0] == 0) {
        // Without a stored error the sense tells the unit's present state.
        SCSIResult probe;
        SCSICommand none;
        // The probe has its own result, so a failed check lands there and REQUEST SENSE itself
        // still succeeds.
        MmcSimCommand check(none, probe);
        if (drive.CheckIdle(check))
            MakeFixedSense(0, 0, 0, sense);
        else
            sense = probe.sense;
    }
    // Reading clears the stored error, so the next request reports the present state instead of
    // the same error again.
    state.lastSense = SCSI_Sense_Data{};
    command.Reply(sense.bytes, sizeof sense.bytes, command.CDB()[4]);
}

void Inquiry(MmcSimDrive& drive, MmcSimCommand& command) {
    const UInt8* cdb = command.CDB();
    const MmcSimIdentity& identity = drive.GetState().identity;
    UInt16 allocation = ReadBE16(cdb + 3);
    if (cdb[1] & 0x01) {
        // Vital product data: the list of pages and the unit serial number.
        if (cdb[2] == 0x00) {
            const UInt8 pages[] = {0x05, 0x00, 0x00, 0x02, 0x00, 0x80};
            command.Reply(pages, sizeof pages, allocation);
        } else if (cdb[2] == 0x80) {
            // Capped because the page length is a single byte: 250 characters fit in it and make a
            // page of 254 bytes.
            std::string serial = identity.serial.substr(0, 250);
            std::vector<UInt8> page(4 + serial.size(), 0);
            page[0] = 0x05;
            page[1] = 0x80;
            page[3] = UInt8(serial.size());
            PutPadded(page.data() + 4, serial, serial.size());
            command.Reply(page.data(), page.size(), allocation);
        } else {
            command.Fail(kSenseInvalidFieldInCDB);
        }
        return;
    }
    // A page code is valid only together with the vital product data bit handled above.
    if (cdb[2] != 0) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    UInt8 data[kStandardInquirySize] = {};
    data[0] = 0x05; // CD/DVD device
    data[1] = 0x80; // removable medium
    data[2] = 0x05; // version
    data[3] = 0x32; // response data format 2, hierarchical addressing
    // Counts the bytes after this one: 36 - 5 = 31.
    data[4] = kStandardInquirySize - 5;
    // The three fields adjoin and end the reply exactly: 8 + 8 = 16, 16 + 16 = 32, 32 + 4 = 36.
    PutPadded(data + 8, identity.vendor, 8);
    PutPadded(data + 16, identity.product, 16);
    PutPadded(data + 32, identity.revision, 4);
    command.Reply(data, sizeof data, allocation);
}

// With both low bits set (3) the tray loads, with only the load/eject bit (2) it ejects; 0 and 1
// succeed without effect.
void StartStopUnit(MmcSimDrive& drive, MmcSimCommand& command) {
    UInt8 flags = command.CDB()[4];
    bool loadEject = flags & 0x02;
    bool start = flags & 0x01;
    if (!loadEject) return; // spinning up or down needs no model
    if (start)
        drive.LoadTray();
    else if (!drive.EjectTray())
        command.Fail(kSenseRemovalPrevented);
}

void PreventAllowRemoval(MmcSimDrive& drive, MmcSimCommand& command) {
    // Only bit 0 counts: 3 prevents removal, 2 allows it.
    drive.GetState().removalPrevented = command.CDB()[4] & 0x01;
}

void SendDiagnostic(MmcSimDrive&, MmcSimCommand& command) {
    const UInt8* cdb = command.CDB();
    bool selfTest = cdb[1] & 0x04;
    // A self-test succeeds at once, whatever the length field says. Without one, a non-zero
    // parameter list length is refused, as no parameter data is read here.
    if (!selfTest && ReadBE16(cdb + 3) != 0) command.Fail(kSenseInvalidFieldInCDB);
}

} // namespace

void RegisterUnitCommands(MmcSimCommandTable& table) {
    table.Set(0x00, TestUnitReady);
    table.Set(0x03, RequestSense);
    table.Set(0x12, Inquiry);
    table.Set(0x1B, StartStopUnit);
    table.Set(0x1D, SendDiagnostic);
    table.Set(0x1E, PreventAllowRemoval);
}
