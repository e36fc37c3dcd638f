/*
 * Turns settings text into device configurations, appending one to the caller's list for each
 * section header. The file reader loads the text and works out the folder for relative paths, then
 * hands both to the line parser. That parser passes key and value pairs to ApplySetting, which
 * writes into the configuration appended last, so a header has to precede its settings. Whether a
 * device has a medium path is checked after the last line, because the path may stand anywhere in
 * its section. When parsing fails, the configurations appended so far stay in the list.
 */
#include "iokit/mmcsim/MmcSimSettings.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Carriage return counts as blank, so files with CRLF line ends parse the same. Text made up of
// blanks alone gives an empty string.
std::string Trim(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Succeeds when the whole text is one number within low and high. The value is stored even on
// failure, so callers use it after a true result.
bool ParseNumber(const std::string& text, int base, unsigned long low, unsigned long high,
                 unsigned long* value) {
    char* end = nullptr;
    // strtoul reports overflow through errno but does not clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    *value = std::strtoul(text.c_str(), &end, base);
    // A character left at end refuses text such as "48x". The minus test is needed because strtoul
    // accepts a sign and wraps the result to a large unsigned value.
    return !text.empty() && !*end && !errno && *value >= low && *value <= high && text[0] != '-';
}

// A list such as "0x0009, 0x000A": profile numbers in hexadecimal.
bool ParseProfiles(const std::string& text, std::vector<UInt16>* profiles) {
    // A later list replaces an earlier one instead of adding to it.
    profiles->clear();
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        unsigned long profile = 0;
        if (!ParseNumber(Trim(item), 16, 1, 0xFFFF, &profile)) return false;
        profiles->push_back(UInt16(profile));
    }
    // "0x0009, 0x000A" gives 9 and 10. An empty item between commas fails in ParseNumber, and an
    // empty value has no items and fails here.
    return !profiles->empty();
}

// Joins "disc.img" and "/sims" to "/sims/disc.img". An empty value stays empty, so that the check
// for a missing medium can still see it.
std::string MediumPath(const std::string& value, const std::string& folder) {
    return (value.empty() || value[0] == '/' || folder.empty()) ? value : folder + "/" + value;
}

bool ApplySetting(MmcSimConfig& config, const std::string& key, const std::string& value,
                  const std::string& folder, std::string* error) {
    if (key == "medium") {
        config.mediumPath = MediumPath(value, folder);
    } else if (key == "next medium") {
        if (value.empty()) {
            *error = "a next medium without a path";
            return false;
        }
        config.nextMedia.push_back(MediumPath(value, folder));
    } else if (key == "type") {
        if (!MmcSimMediumFromName(value, &config.medium)) {
            *error = "unknown medium type \"" + value + "\"";
            return false;
        }
    } else if (key == "capacity") {
        char* end = nullptr;
        errno = 0;
        unsigned long blocks = std::strtoul(value.c_str(), &end, 10);
        // Zero is accepted here, and a count beyond 32 bits is refused before the cast could cut
        // it.
        if (value.empty() || *end || errno || blocks > 0xFFFFFFFFu) {
            *error = "bad capacity \"" + value + "\"";
            return false;
        }
        config.capacity = UInt32(blocks);
    } else if (key == "vendor") {
        // The cuts to 8, 16 and 4 characters match the fixed INQUIRY fields; longer text is
        // shortened without an error.
        config.identity.vendor = value.substr(0, 8);
    } else if (key == "product") {
        config.identity.product = value.substr(0, 16);
    } else if (key == "revision") {
        config.identity.revision = value.substr(0, 4);
    } else if (key == "serial") {
        config.identity.serial = value;
    } else if (key == "mmc3") {
        if (value != "yes" && value != "no") {
            *error = "mmc3 is \"yes\" or \"no\"";
            return false;
        }
        config.capabilities.mmc3 = value == "yes";
    } else if (key == "max speed" || key == "max dvd speed") {
        unsigned long speed = 0;
        if (!ParseNumber(value, 10, 1, 999, &speed)) {
            *error = "bad speed \"" + value + "\"";
            return false;
        }
        (key == "max speed" ? config.capabilities.maxCDSpeed : config.capabilities.maxDVDSpeed) =
            UInt16(speed);
    } else if (key == "profiles") {
        if (!ParseProfiles(value, &config.capabilities.profiles)) {
            *error = "bad profile list \"" + value + "\"";
            return false;
        }
    } else if (key == "dbt11") {
        if (value != "kept" && value != "13") {
            *error = "dbt11 is \"kept\" or \"13\"";
            return false;
        }
        config.capabilities.subheaderBlocksAs13 = value == "13";
    } else if (key == "session at once" || key == "high quality audio") {
        if (value != "yes" && value != "no") {
            *error = "\"" + key + "\" is \"yes\" or \"no\"";
            return false;
        }
        (key == "session at once" ? config.capabilities.sessionAtOnce : config.capabilities.highQualityAudio) =
            value == "yes";
    } else if (key == "tattoo") {
        // The free radius range the drive reports: "INNER OUTER".
        std::istringstream words(value);
        unsigned long inner = 0, outer = 0;
        std::string rest;
        // Reading a third word must fail, so "24 38 1" is refused. The bounds keep the casts to 16
        // and 32 bits below from losing digits.
        if (!(words >> inner >> outer) || (words >> rest) || inner > 0xFFFF || outer > 0xFFFFFFFFUL) {
            *error = "tattoo is \"INNER OUTER\", two radii";
            return false;
        }
        config.capabilities.tattoo = true;
        config.capabilities.tattooInner = UInt16(inner);
        config.capabilities.tattooOuter = UInt32(outer);
    } else if (key == "block size" && config.peripheralType == 0) {
        // In a recorder or tape section this key falls through to the unknown setting error.
        unsigned long size = 0;
        if (!ParseNumber(value, 10, 1, 65535, &size)) {
            *error = "bad block size \"" + value + "\"";
            return false;
        }
        config.blockSize = UInt32(size);
    } else if (key == "fault") {
        // Kept as text here; for a tape, MmcSimTape::Create passes the rules to AddFaultRules, so
        // a bad one is reported when the device is made.
        config.faultRules.push_back(value);
    } else {
        *error = "unknown setting \"" + key + "\"";
        return false;
    }
    return true;
}

} // namespace

bool MmcSimReadSettings(const std::string& text, const std::string& folder,
                        std::vector<MmcSimConfig>* configs, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool inSection = false;
    while (std::getline(lines, line)) {
        // Blank lines and comments count too, so the number in an error matches the line in the
        // file.
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        // A refusal is recognised by a reason that is no longer empty, so a failing path in
        // ApplySetting has to fill it in.
        std::string reason;
        if (line == "[recorder]" || line == "[disk]" || line == "[tape]") {
            configs->emplace_back();
            // SCSI peripheral device types: 5 for a CD or DVD drive, 0 for a disk, 1 for a tape.
            configs->back().peripheralType = line == "[recorder]" ? 5 : line == "[disk]" ? 0 : 1;
            inSection = true;
            continue;
        }
        // The first equals sign splits the line, so a value may contain more of them.
        std::size_t equals = line.find('=');
        if (!inSection || equals == std::string::npos)
            reason = inSection ? "expected key = value" : "setting outside a section";
        else
            ApplySetting(configs->back(), Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), folder,
                         &reason);
        if (!reason.empty()) {
            *error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    // A recorder may go without a path when its type is none; a disk or tape needs one in any
    // case.
    for (const MmcSimConfig& config : *configs)
        if (config.mediumPath.empty() && (config.medium != MmcSimMedium::None || config.peripheralType != 5)) {
            *error = "a device without a medium file";
            return false;
        }
    return true;
}

bool MmcSimReadSettingsFile(const std::string& path, std::vector<MmcSimConfig>* configs, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::size_t slash = path.rfind('/');
    // "conf/sim.txt" gives the folder "conf", and a bare file name gives the current directory.
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    return MmcSimReadSettings(text.str(), folder, configs, error);
}
