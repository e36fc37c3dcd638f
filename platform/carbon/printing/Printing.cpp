#include "carbon/printing/Printing.h"

OSStatus PMCreateSession(PMPrintSession* session) {
    *session = nullptr;
    return kPMNotImplemented;
}
OSStatus PMRelease(PMObject) { return kPMNotImplemented; }
OSStatus PMCreatePrintSettings(PMPrintSettings* s) { *s = nullptr; return kPMNotImplemented; }
OSStatus PMCreatePageFormat(PMPageFormat* f) { *f = nullptr; return kPMNotImplemented; }
OSStatus PMSessionDefaultPrintSettings(PMPrintSession, PMPrintSettings) { return kPMNotImplemented; }
OSStatus PMSessionDefaultPageFormat(PMPrintSession, PMPageFormat) { return kPMNotImplemented; }
OSStatus PMSessionValidatePrintSettings(PMPrintSession, PMPrintSettings, Boolean*) { return kPMNotImplemented; }
OSStatus PMSessionValidatePageFormat(PMPrintSession, PMPageFormat, Boolean*) { return kPMNotImplemented; }
OSStatus PMGetAdjustedPaperRect(PMPageFormat, PMRect*) { return kPMNotImplemented; }
OSStatus PMGetAdjustedPageRect(PMPageFormat, PMRect*) { return kPMNotImplemented; }
OSStatus PMGetResolution(PMPageFormat, PMResolution*) { return kPMNotImplemented; }
OSStatus PMGetFirstPage(PMPrintSettings, UInt32*) { return kPMNotImplemented; }
OSStatus PMGetLastPage(PMPrintSettings, UInt32*) { return kPMNotImplemented; }
OSStatus PMSetFirstPage(PMPrintSettings, UInt32, Boolean) { return kPMNotImplemented; }
OSStatus PMSetLastPage(PMPrintSettings, UInt32, Boolean) { return kPMNotImplemented; }
OSStatus PMGetCopies(PMPrintSettings, UInt32*) { return kPMNotImplemented; }
OSStatus PMSetCopies(PMPrintSettings, UInt32, Boolean) { return kPMNotImplemented; }
OSStatus PMSetOutputPath(PMPrintSettings, const std::string&) { return kPMNotImplemented; }
std::string PMGetOutputPath(PMPrintSettings) { return {}; }
OSStatus PMSessionPageSetupDialog(PMPrintSession, PMPageFormat, Boolean*) { return kPMNotImplemented; }
OSStatus PMSessionPrintDialog(PMPrintSession, PMPrintSettings, PMPageFormat, Boolean*) { return kPMNotImplemented; }
OSStatus PMSessionBeginDocument(PMPrintSession, PMPrintSettings, PMPageFormat) { return kPMNotImplemented; }
OSStatus PMSessionEndDocument(PMPrintSession) { return kPMNotImplemented; }
OSStatus PMSessionBeginPage(PMPrintSession, PMPageFormat, const PMRect*) { return kPMNotImplemented; }
OSStatus PMSessionEndPage(PMPrintSession) { return kPMNotImplemented; }
OSStatus PMSessionGetGraphicsContext(PMPrintSession, CFStringRef, void**) { return kPMNotImplemented; }
OSStatus PMSessionError(PMPrintSession) { return kPMNotImplemented; }
OSStatus PMSessionSetError(PMPrintSession, OSStatus) { return kPMNotImplemented; }
