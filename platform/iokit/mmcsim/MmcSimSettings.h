// The settings file of the emulated recorders: one [recorder] section each,
// with lines of the form key = value:
//   medium = <path of the medium file>        (required)
//   type = cd-r | cd-rw | cd-rom | dvd-r | dvd-rw | dvd+r | dvd+rw | dvd-ram | dvd-rom | none
//   capacity = <blocks>
//   vendor = ..., product = ..., revision = ..., serial = ...
//   mmc3 = yes | no                            (GET CONFIGURATION and GET PERFORMANCE)
//   max speed = <n>, max dvd speed = <n>       (fastest write, n×)
//   profiles = <hex>, <hex>, ...               (the profile list, in order)
//   dbt11 = kept | 13                          (data block type 11 kept, or read back as 13)
//   session at once = yes | no                 (write type 2 taken, or refused)
//   high quality audio = yes | no              (the vendor write type 8)
//   fault = <a fault rule, as MmcSimFaults reads them>
//   next medium = <path>                       (a blank medium loaded when the
//                                               tray closes after an eject; one
//                                               line each, in loading order)
// A [disk] or [tape] section makes an emulated disk or tape drive instead
// (MmcSimDisk.h, MmcSimTape.h): medium (its file), capacity (a disk's blocks),
// block size = <bytes> (a disk's, 512 unless set), vendor, product, revision,
// serial and fault lines as above.
// A relative medium path is taken from the settings file's folder.
#pragma once

#include "iokit/mmcsim/MmcSimDrive.h"

#include <string>
#include <vector>

// False with a reason (and the line number) for a malformed file.
bool MmcSimReadSettings(const std::string& text, const std::string& folder,
                        std::vector<MmcSimConfig>* configs, std::string* error);
bool MmcSimReadSettingsFile(const std::string& path, std::vector<MmcSimConfig>* configs, std::string* error);
