// The program's source drives for reading audio CDs (at most 10), asked by
// drive or by disc identity; the user's preferred extraction drive; and the
// program's single audio extractor.
#pragma once

#include "src/app/tCDDriverIdentification.h"
#include "src/foundation/text/TCFString.h"
#include "src/recording/devices/TDriver.h"

#include <vector>

class CAudioExtractor;
class CCDDriver;
class CTOC;

class UCDDriverPool {
public:
    static constexpr long kMaxDrivers = 10;
    // Bus types of source drives.
    enum { kBusSCSI = 1, kBusATAPI = 2, kBusUSB = 3, kBusFireWire = 4, kBusImage = 6 };

    static void InitPool(unsigned char force);
    static short NumDrivers();
    static CCDDriver* NthDriver(short i);
    static bool CheckAllDrives();
    static CAudioExtractor* GetExtractor();

    static CCDDriver* DriverFromRefNum(TDriver& drive);
    static unsigned long DiscIDFromDriver(TDriver& drive);
    static CTOC* TOCFromDriver(TDriver& drive);
    static bool Eject(TDriver& drive);
    static bool Eject(CCDDriver* driver);
    static bool Quiescence(TDriver& drive, bool on);
    static bool IsQuiesced(TDriver& drive);

    static TDriver DriverFromDiscID(unsigned long id);
    static bool DiscIsOnline(unsigned long id);
    static CCDDriver* CDDriverFromDiscID(unsigned long id);
    static CTOC* TOCFromDiscID(unsigned long id);
    static short FirstAudioTrackNum(unsigned long id);
    static short LastTrackNumInFirstSession(unsigned long id);
    // stop is exclusive.
    static bool GetTrackStartStop(unsigned long id, short track, long& start, long& stop);
    static bool LockDisc(unsigned long id);
    static bool UnlockDisc(unsigned long id);
    static unsigned long DiscIDFromVRefNum(short volume);

    static void SetPreferredDriver(short i);
    static short GetPreferredDriver() { return cPreferredDriver; }
    static void GetDriverInfo(TDriver& drive, tCDDriverIdentification& info);
    static void GetPreferredDriverInfo(TDriver& drive, tCDDriverIdentification& info);
    // The index of drive, or of the drive that best matches info; -1 when none.
    static short FindDriver(TDriver& drive, tCDDriverIdentification& info);
    static void SetPreferredDriverInfo(tCDDriverIdentification& info, TDriver drive);

    static TCFString GetBusDescription(short i);
    static TCFString GetMechanismDescription(short i);
    static TCFString GetDriveDescription(short i);

    // Deletes every drive: at the program's exit, and for tests that build
    // the pool again.
    static void DisposePool();

private:
    static short IndexOf(TDriver& drive);

    static std::vector<CCDDriver*> cDrivers;
    static short cPreferredDriver;
    static CAudioExtractor* cExtractor;
};
