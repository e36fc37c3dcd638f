// Loop devices driven directly, for a program that runs as root where no
// udisks2 daemon answers: a free device is bound to an open file
// (with autoclear, so the device frees itself once nothing holds it open),
// and the bound devices are read back from sysfs.
#pragma once

#include "base/MacTypes.h"

#include <string>
#include <vector>

struct DALoopDevice {
    std::string device;      // "/dev/loop3"
    std::string backingFile; // as sysfs tells it, "(deleted)" suffix and all
};

class DALoopDevices {
public:
    // Binds a free loop device to file (an open descriptor), autoclearing,
    // over size bytes from offset (0: to the end); read-only unless asked
    // otherwise (file must then be open for writing); blockSize, when not 0,
    // is the device's logical block size (512 to 4096, a power of two). The
    // device's descriptor stays open in loopFd: closing it lets autoclear
    // free a device that nothing mounted. noErr or an error with text.
    static OSStatus Attach(int file, UInt64 offset, UInt64 size, std::string& device, int& loopFd,
                           std::string& errorText, bool readOnly = true, UInt32 blockSize = 0);
    // The device's logical block size, from sysfs (0 when unknown).
    static UInt32 BlockSize(const std::string& device);
    // Unbinds the device and waits (up to two seconds) for a program that
    // still holds it open to let go; a device already free is no error.
    static OSStatus Detach(const std::string& device);
    // Every bound loop device with its backing file.
    static std::vector<DALoopDevice> List();
    // Whether device is read-only.
    static bool IsReadOnly(const std::string& device);

private:
    static void WaitUntilFree(const std::string& device);
};
