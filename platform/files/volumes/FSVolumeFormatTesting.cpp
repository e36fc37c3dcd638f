/*
 * Keeps what tests pretend about a volume, by reference number: its signature, its device name and
 * whether it holds only small files. The FSTestingSet calls write these tables and
 * FSVolumeInfoReader asks them before it uses the volume's real values. One mutex guards all
 * three.
 */
#include "files/volumes/FSVolumeFormatTesting.h"

#include "files/volumes/FSVolumeDevice.h"

#include <map>
#include <mutex>
#include <set>

namespace {

std::mutex sMutex;
std::map<SInt16, UInt16> sSignatures;
std::map<SInt16, std::string> sDeviceNames;
std::set<SInt16> sSmallFiles;

} // namespace

void FSTestingSetVolumeSignature(FSVolumeRefNum vRefNum, UInt16 signature) {
    std::lock_guard<std::mutex> lock(sMutex);
    // Zero erases the entry, so a signature found later is never 0.
    if (signature)
        sSignatures[vRefNum] = signature;
    else
        sSignatures.erase(vRefNum);
}

bool FSTestingVolumeSignature(SInt16 vRefNum, UInt16& signature) {
    std::lock_guard<std::mutex> lock(sMutex);
    auto found = sSignatures.find(vRefNum);
    if (found == sSignatures.end()) return false;
    signature = found->second;
    return true;
}

void FSTestingSetVolumeDeviceName(FSVolumeRefNum vRefNum, const char* name) {
    std::lock_guard<std::mutex> lock(sMutex);
    if (name && *name)
        sDeviceNames[vRefNum] = name;
    else
        sDeviceNames.erase(vRefNum);
}

// When there is no entry, name is left as it was; DeviceNameOf relies on this to keep the volume's
// own device name.
bool FSTestingVolumeDeviceName(SInt16 vRefNum, std::string& name) {
    std::lock_guard<std::mutex> lock(sMutex);
    auto found = sDeviceNames.find(vRefNum);
    if (found == sDeviceNames.end()) return false;
    name = found->second;
    return true;
}

void FSTestingSetVolumeSmallFiles(FSVolumeRefNum vRefNum, bool smallFiles) {
    std::lock_guard<std::mutex> lock(sMutex);
    if (smallFiles)
        sSmallFiles.insert(vRefNum);
    else
        sSmallFiles.erase(vRefNum);
}

bool FSTestingVolumeSmallFiles(SInt16 vRefNum) {
    std::lock_guard<std::mutex> lock(sMutex);
    return sSmallFiles.count(vRefNum) != 0;
}
