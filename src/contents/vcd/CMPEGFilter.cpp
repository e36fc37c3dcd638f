#include "src/contents/vcd/CMPEGFilter.h"

#include "files/Files.h"
#include "src/contents/vcd/CDataMPEG.h"

// An item whose catalogue information cannot be read is hidden.
bool CMPEGFilter::FileAccepted(const TFSSpec& spec, const FInfo&) {
    CInfoPBRec info;
    if (GetInfoPBRecFromFSSpec(spec, info) != noErr) return false;
    return CDataMPEG::FilterMPEGFiles(&info, fAcceptMovies);
}
