/*
 * Describes this process or another copy of the program. The path runs from the process number to
 * the /proc exe link, then through FSRef to FSSpec, which supplies the file name. Nothing is
 * written to info until those steps have succeeded, so a failure leaves the record as it was.
 */
#include "carbon/processes/ProcessInformation.h"

#include "carbon/processes/ProcessList.h"

#include "base/MacErrors.h"
#include "corefoundation/CFBundle.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

bool IsCurrentProcess(const ProcessSerialNumber* PSN) {
    ProcessSerialNumber current;
    GetCurrentProcess(&current);
    Boolean same = false;
    if (PSN->highLongOfPSN == 0 && PSN->lowLongOfPSN == kCurrentProcess) return true;
    return SameProcess(PSN, &current, &same) == noErr && same;
}

} // namespace

// Another copy of the program is the same application: its type and
// signature are this one's.
OSErr GetProcessInformation(const ProcessSerialNumber* PSN, ProcessInfoRec* info) {
    if (!PSN || !info) return paramErr;
    const bool current = IsCurrentProcess(PSN);
    // The high half is tested first, since only the low half is used as a pid.
    if (!current && (PSN->highLongOfPSN != 0 || !carbon_internal::IsCopyOfThisProgram(pid_t(PSN->lowLongOfPSN))))
        return procNotFound;

    const std::string exe = current ? "/proc/self/exe" : "/proc/" + std::to_string(PSN->lowLongOfPSN) + "/exe";
    char path[PATH_MAX];
    // readlink adds no terminating NUL, so one byte is held back for it.
    ssize_t length = readlink(exe.c_str(), path, sizeof path - 1);
    if (length <= 0) return procNotFound;
    path[length] = '\0';
    FSRef ref;
    OSErr err = OSErr(FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, nullptr));
    if (err != noErr) return err;
    FSSpec spec;
    err = FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr);
    if (err != noErr) return err;

    // A caller may have passed the kCurrentProcess placeholder; the record gets the real number
    // instead.
    if (current) GetCurrentProcess(&info->processNumber);
    else info->processNumber = *PSN;
    info->processType = 'APPL';
    // The escapes keep the question marks and closing quote from forming a trigraph. This value
    // stays as the signature when there is no main bundle.
    UInt32 type = 0, creator = '?\?\?\?';
    if (CFBundleRef bundle = CFBundleGetMainBundle()) CFBundleGetPackageInfo(bundle, &type, &creator);
    info->processSignature = creator;
    // The first byte is the length, so a 5-character name copies 6 bytes; the caller's buffer must
    // have room for that.
    if (info->processName) std::memcpy(info->processName, spec.name, size_t(spec.name[0]) + 1);
    if (info->processAppSpec) *info->processAppSpec = spec;
    return noErr;
}
