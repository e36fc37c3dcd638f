// A job writes its PDF into a hidden temporary file in the target's folder,
// so that the rename at the end stays on one file system and a failed or
// cancelled job never leaves a half-written file under the target's name.
#include "carbon/printing/PrintObjects.h"

#include <cairo-pdf.h>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

// Cairo calls this as it produces PDF bytes. A short write, as on a full disk, becomes an error
// that stays on the surface, where PMSessionEndPage and FinishJob find it.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                    : CAIRO_STATUS_WRITE_ERROR;
}

// "folder/.name.XXXXXX" beside the target.
std::string TemporaryTemplate(const std::string& target) {
    // "/tmp/out.pdf" gives "/tmp/.out.pdf.XXXXXX". A bare "out.pdf" gives ".out.pdf.XXXXXX" in the
    // current folder.
    std::string::size_type slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + name + ".XXXXXX";
}

OSStatus StatusOfErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return -43; // fnfErr
    case EACCES:
    case EPERM:
    case EROFS:
        return -5000; // afpAccessDenied
    case ENOSPC:
        return -34; // dskFulErr
    default:
        return -36; // ioErr
    }
}

// The temporary file and a PDF surface of the format's paper writing into it.
OSStatus OpenPDF(PrintJob& job) {
    std::string path = TemporaryTemplate(job.target);
    // mkstemp replaces the X's in path itself, so path holds the real name only after this call.
    int fd = mkstemp(path.data());
    if (fd < 0) return StatusOfErrno(errno);
    job.temporary = path;
    job.file = fdopen(fd, "wb");
    if (!job.file) {
        // Taken before close and unlink, which may change errno. Each failing path here undoes
        // what was opened, so the caller has just the job to delete.
        OSStatus status = StatusOfErrno(errno);
        close(fd);
        unlink(path.c_str());
        return status;
    }
    const PMRect& paper = job.format.paper;
    // The default paper gives 566 + 28 = 594 by 811 + 30 = 841 points.
    job.pdf = cairo_pdf_surface_create_for_stream(WriteToFile, job.file, paper.right - paper.left,
                                                  paper.bottom - paper.top);
    if (cairo_surface_status(job.pdf) != CAIRO_STATUS_SUCCESS) {
        // Cairo returns an error surface rather than null, so it is destroyed too, and before the
        // file it writes to is closed.
        cairo_surface_destroy(job.pdf);
        std::fclose(job.file);
        unlink(path.c_str());
        return kPMGeneralError;
    }
    return kPMNoError;
}

} // namespace

namespace printing {

// The session must have a job. It is detached first, and is gone afterwards whatever the status.
OSStatus FinishJob(PMPrintSession session, bool keep) {
    PrintJob* job = session->job;
    session->job = nullptr;
    if (job->pagePort) DisposePagePort(job->pagePort);
    // Finishing writes the rest of the PDF through the file, so it must come after the page's port
    // is gone and before fclose.
    cairo_surface_finish(job->pdf);
    OSStatus status = cairo_surface_status(job->pdf) == CAIRO_STATUS_SUCCESS ? kPMNoError : kPMGeneralError;
    cairo_surface_destroy(job->pdf);
    // Closing flushes buffered bytes and can fail by itself; an earlier error is kept over this
    // one.
    if (std::fclose(job->file) != 0 && status == kPMNoError) status = StatusOfErrno(errno);
    if (keep && status == kPMNoError && std::rename(job->temporary.c_str(), job->target.c_str()) != 0)
        status = StatusOfErrno(errno);
    // Also removes the temporary file when the rename failed.
    if (!keep || status != kPMNoError) unlink(job->temporary.c_str());
    delete job;
    return status;
}

} // namespace printing

using namespace printing;

OSStatus PMSessionBeginDocument(PMPrintSession session, PMPrintSettings settings, PMPageFormat format) {
    if (!IsSession(session)) return kPMInvalidPrintSession;
    if (session->job) return Note(session, kPMOutOfScope);
    if (!IsSettings(settings) || !IsFormat(format) || settings->outputPath.empty())
        return Note(session, kPMInvalidParameter);
    auto* job = new PrintJob;
    // The page range and path are copied, so later changes to the settings do not reach a running
    // job.
    job->target = settings->outputPath;
    job->firstPage = settings->firstPage;
    job->lastPage = settings->lastPage;
    job->format = *format;
    if (OSStatus status = OpenPDF(*job); status != kPMNoError) {
        delete job;
        return Note(session, status);
    }
    session->job = job;
    return kPMNoError;
}

// Whatever went wrong before, the file only appears when the session has no
// error at the end.
OSStatus PMSessionEndDocument(PMPrintSession session) {
    if (!IsSession(session)) return kPMInvalidPrintSession;
    if (!session->job) return Note(session, kPMOutOfScope);
    // The answer is the status of finishing alone: with an error pending, the file is dropped, yet
    // this can still return kPMNoError.
    return Note(session, FinishJob(session, session->error == kPMNoError));
}

OSStatus PMSessionBeginPage(PMPrintSession session, PMPageFormat, const PMRect*) {
    if (!IsSession(session)) return kPMInvalidPrintSession;
    PrintJob* job = session->job;
    if (!job || job->pagePort) return Note(session, kPMOutOfScope);
    // A pending error refuses the page before it is counted.
    if (session->error != kPMNoError) return session->error;
    // With a range of 2 to 3, pages 1 and 4 get ports that draw nowhere, and 2 and 3 are written.
    UInt32 page = ++job->pagesBegun;
    job->pageWritten = page >= job->firstPage && page <= job->lastPage;
    job->pagePort = NewPagePort(job->pdf, job->format, job->pageWritten);
    return job->pagePort ? kPMNoError : Note(session, kPMGeneralError);
}

OSStatus PMSessionEndPage(PMPrintSession session) {
    if (!IsSession(session)) return kPMInvalidPrintSession;
    PrintJob* job = session->job;
    if (!job || !job->pagePort) return Note(session, kPMOutOfScope);
    DisposePagePort(job->pagePort);
    // Null marks that no page is open, which the next PMSessionBeginPage requires.
    job->pagePort = nullptr;
    // Skipped for pages out of range, which would otherwise add blank pages to the PDF.
    if (job->pageWritten) cairo_surface_show_page(job->pdf);
    if (cairo_surface_status(job->pdf) != CAIRO_STATUS_SUCCESS) return Note(session, kPMGeneralError);
    return kPMNoError;
}

// Failures are returned without Note, so asking between pages does not cost the job its file.
OSStatus PMSessionGetGraphicsContext(PMPrintSession session, CFStringRef, void** context) {
    if (!IsSession(session)) return kPMInvalidPrintSession;
    if (!context) return kPMInvalidParameter;
    *context = session->job ? session->job->pagePort : nullptr;
    return *context ? kPMNoError : kPMOutOfScope;
}
