// Paste: the files the clipboard names, as file URLs (what file managers
// copy) or as paths and URLs in its text, added as Add adds them.
#include "src/ui/datadisc/CISOBuilderPane.h"

#include "base/MacMemory.h"
#include "carbon/processes/Sound.h"
#include "src/foundation/core/LException.h"
#include "src/framework/clipboard/CClipboard.h"
#include "src/ui/datadisc/CISOBuilderManager.h"

#include <string>
#include <vector>

namespace {

constexpr short kBeepLength = 1;

std::string ClipboardBytes(ResType type) {
    Handle data = nullptr;
    if (!gClipboard || !gClipboard->GetData(type, &data) || !data) return {};
    std::string bytes(*data, size_t(GetHandleSize(data)));
    DisposeHandle(data);
    return bytes;
}

// A line names a file when it is a URL or an absolute path; comments of a
// URI list and the word before a file manager's list are left out.
std::vector<TFSSpec> FilesNamed(const std::string& text) {
    std::vector<TFSSpec> files;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || (line[0] != '/' && line.rfind("file:", 0) != 0)) continue;
        try {
            TFSSpec file(line.c_str());
            if (file.Exists()) files.push_back(file);
        } catch (const LException&) {
        }
    }
    return files;
}

} // namespace

void CISOBuilderPane::DoPaste() {
    std::string urls = ClipboardBytes(kFileURLsType);
    std::vector<TFSSpec> files = FilesNamed(urls.empty() ? ClipboardBytes('TEXT') : urls);
    if (files.empty()) {
        SysBeep(kBeepLength);
        return;
    }
    DoAddFSSpecList(files, AddTargetRow());
}
