/*
 * Creates, checks and releases the printing objects and gives access to their fields. Each
 * object's address is entered in a set when it is created and taken out by PMRelease, and the
 * calls look a handle up there before using it. Calls that take a session also record their
 * failures in it through Note; that error stays pending, and the job code reads it to refuse pages
 * and to decide whether the file is kept. Calls that take just settings or a format have no
 * session to record in, so they simply return the status.
 */
#include "carbon/printing/PrintObjects.h"

#include <set>

namespace {

// Lookups compare addresses and do not touch the object, so a null, foreign or released handle can
// be tested.
std::set<PMPrintSession> gSessions;
std::set<PMPrintSettings> gSettings;
std::set<PMPageFormat> gFormats;

// Brings settings within what a printer can do; true when that changed them.
bool ValidSettings(OpaquePMPrintSettings& settings) {
    // The fields are unsigned, so "below 1" means 0: first page 0 and copies 0 both become 1. The
    // last page is left as it is.
    bool changed = false;
    if (settings.firstPage < 1) {
        settings.firstPage = 1;
        changed = true;
    }
    if (settings.copies < 1) {
        settings.copies = 1;
        changed = true;
    }
    return changed;
}

// The printer has one paper; a format for any other becomes one for it.
bool ValidFormat(OpaquePMPageFormat& format) {
    // A default-made format is the printer's own, so the defaults in the struct are the reference
    // here.
    OpaquePMPageFormat printer;
    auto same = [](const PMRect& a, const PMRect& b) {
        return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
    };
    bool changed = !same(format.paper, printer.paper) || !same(format.page, printer.page) ||
                   format.resolution.hRes != printer.resolution.hRes ||
                   format.resolution.vRes != printer.resolution.vRes;
    // Assigned even when nothing differs; the comparison above must therefore come first.
    format = printer;
    return changed;
}

} // namespace

namespace printing {

bool IsSession(PMPrintSession session) {
    return session && gSessions.count(session);
}

bool IsSettings(PMPrintSettings settings) {
    return settings && gSettings.count(settings);
}

bool IsFormat(PMPageFormat format) {
    return format && gFormats.count(format);
}

// Success does not clear an earlier error, while a later failure replaces it. Returning the status
// lets callers record and return in one statement.
OSStatus Note(PMPrintSession session, OSStatus status) {
    if (status != kPMNoError && IsSession(session)) session->error = status;
    return status;
}

} // namespace printing

using namespace printing;

OSStatus PMCreateSession(PMPrintSession* session) {
    if (!session) return kPMInvalidParameter;
    *session = new OpaquePMPrintSession;
    gSessions.insert(*session);
    return kPMNoError;
}

// The handle carries no type, so the set that contains it decides which kind to delete. Null, or
// an object already released, is found in none and gives kPMInvalidParameter.
OSStatus PMRelease(PMObject object) {
    if (auto session = static_cast<PMPrintSession>(const_cast<void*>(object)); gSessions.count(session)) {
        // Must happen while the session still exists, as FinishJob works through it. The status is
        // dropped: the file was not to be kept anyway.
        if (session->job) FinishJob(session, false);
        gSessions.erase(session);
        delete session;
    } else if (auto settings = static_cast<PMPrintSettings>(const_cast<void*>(object)); gSettings.count(settings)) {
        gSettings.erase(settings);
        delete settings;
    } else if (auto format = static_cast<PMPageFormat>(const_cast<void*>(object)); gFormats.count(format)) {
        gFormats.erase(format);
        delete format;
    } else {
        return kPMInvalidParameter;
    }
    return kPMNoError;
}

OSStatus PMCreatePrintSettings(PMPrintSettings* settings) {
    if (!settings) return kPMInvalidParameter;
    *settings = new OpaquePMPrintSettings;
    gSettings.insert(*settings);
    return kPMNoError;
}

OSStatus PMCreatePageFormat(PMPageFormat* format) {
    if (!format) return kPMInvalidParameter;
    *format = new OpaquePMPageFormat;
    gFormats.insert(*format);
    return kPMNoError;
}

// Resets the output path as well, so PMSessionBeginDocument refuses these settings until a path is
// set again.
OSStatus PMSessionDefaultPrintSettings(PMPrintSession session, PMPrintSettings settings) {
    // An invalid session cannot hold an error, so this status is returned without Note.
    if (!IsSession(session)) return kPMInvalidPrintSession;
    if (!IsSettings(settings)) return Note(session, kPMInvalidPrintSettings);
    *settings = OpaquePMPrintSettings{};
    return kPMNoError;
}

OSStatus PMSessionDefaultPageFormat(PMPrintSession session, PMPageFormat format) {
    if (!IsSession(session)) return kPMInvalidPrintSession;
    if (!IsFormat(format)) return Note(session, kPMInvalidPageFormat);
    *format = OpaquePMPageFormat{};
    return kPMNoError;
}

OSStatus PMSessionValidatePrintSettings(PMPrintSession session, PMPrintSettings settings, Boolean* changed) {
    if (!IsSession(session)) return kPMInvalidPrintSession;
    if (!IsSettings(settings)) return Note(session, kPMInvalidPrintSettings);
    bool didChange = ValidSettings(*settings);
    // An adjustment is not an error: it is reported here alone, and the call still succeeds.
    if (changed) *changed = didChange;
    return kPMNoError;
}

// Whatever the format held, it equals the printer's format afterwards.
OSStatus PMSessionValidatePageFormat(PMPrintSession session, PMPageFormat format, Boolean* changed) {
    if (!IsSession(session)) return kPMInvalidPrintSession;
    if (!IsFormat(format)) return Note(session, kPMInvalidPageFormat);
    bool didChange = ValidFormat(*format);
    if (changed) *changed = didChange;
    return kPMNoError;
}

// For the default format this gives top -30, left -28, bottom 811 and right 566.
OSStatus PMGetAdjustedPaperRect(PMPageFormat format, PMRect* paper) {
    if (!IsFormat(format) || !paper) return kPMInvalidParameter;
    *paper = format->paper;
    return kPMNoError;
}

OSStatus PMGetAdjustedPageRect(PMPageFormat format, PMRect* page) {
    if (!IsFormat(format) || !page) return kPMInvalidParameter;
    *page = format->page;
    return kPMNoError;
}

OSStatus PMGetResolution(PMPageFormat format, PMResolution* resolution) {
    if (!IsFormat(format) || !resolution) return kPMInvalidParameter;
    *resolution = format->resolution;
    return kPMNoError;
}

namespace {

// The member pointer picks the field, so the getters for first page, last page and copies share
// one set of checks.
OSStatus GetField(PMPrintSettings settings, UInt32 OpaquePMPrintSettings::*field, UInt32* value) {
    if (!IsSettings(settings) || !value) return kPMInvalidParameter;
    *value = settings->*field;
    return kPMNoError;
}

// Stores any value unchecked: copies of 0 stay 0 until PMSessionValidatePrintSettings makes them
// 1.
OSStatus SetField(PMPrintSettings settings, UInt32 OpaquePMPrintSettings::*field, UInt32 value) {
    if (!IsSettings(settings)) return kPMInvalidParameter;
    settings->*field = value;
    return kPMNoError;
}

} // namespace

OSStatus PMGetFirstPage(PMPrintSettings settings, UInt32* first) {
    return GetField(settings, &OpaquePMPrintSettings::firstPage, first);
}

OSStatus PMGetLastPage(PMPrintSettings settings, UInt32* last) {
    return GetField(settings, &OpaquePMPrintSettings::lastPage, last);
}

// The lock argument is ignored, here and in the other setters.
OSStatus PMSetFirstPage(PMPrintSettings settings, UInt32 first, Boolean) {
    return SetField(settings, &OpaquePMPrintSettings::firstPage, first);
}

// With kPMPrintAllPages, the largest UInt32, the upper limit in PMSessionBeginPage holds for every
// page number.
OSStatus PMSetLastPage(PMPrintSettings settings, UInt32 last, Boolean) {
    return SetField(settings, &OpaquePMPrintSettings::lastPage, last);
}

OSStatus PMGetCopies(PMPrintSettings settings, UInt32* copies) {
    return GetField(settings, &OpaquePMPrintSettings::copies, copies);
}

OSStatus PMSetCopies(PMPrintSettings settings, UInt32 copies, Boolean) {
    return SetField(settings, &OpaquePMPrintSettings::copies, copies);
}

// The path is not tried here; a bad folder shows up when PMSessionBeginDocument opens the
// temporary file.
OSStatus PMSetOutputPath(PMPrintSettings settings, const std::string& path) {
    if (!IsSettings(settings)) return kPMInvalidParameter;
    settings->outputPath = path;
    return kPMNoError;
}

// An empty answer means either no path yet or invalid settings.
std::string PMGetOutputPath(PMPrintSettings settings) {
    return IsSettings(settings) ? settings->outputPath : std::string();
}

// Reading the error does not clear it.
OSStatus PMSessionError(PMPrintSession session) {
    return IsSession(session) ? session->error : kPMInvalidPrintSession;
}

// Setting kPMCancel during a job makes PMSessionEndDocument discard the file. Setting kPMNoError
// clears a pending error, so that pages can begin again.
OSStatus PMSessionSetError(PMPrintSession session, OSStatus error) {
    if (!IsSession(session)) return kPMInvalidPrintSession;
    session->error = error;
    return kPMNoError;
}
