// The folder that holds the program's Apple-event socket: $XDG_RUNTIME_DIR/kavor,
// or, without that variable, kavor-UID in the temporary folder.
//
// Only a real folder (never a link) owned by this process's user with no
// access for anyone else is used. The checks are made on the opened folder
// (fstat), and every name inside it is reached through that open descriptor,
// so a folder swapped for another after the check is never used.
#pragma once

#include "base/MacTypes.h"

#include <string>

class SocketFolder {
public:
    SocketFolder() = default;
    ~SocketFolder();
    SocketFolder(const SocketFolder&) = delete;
    SocketFolder& operator=(const SocketFolder&) = delete;

    // Where the folder is for this process's environment and user.
    static std::string DefaultPath();

    // Opens the folder at `path`, making it (mode 0700) first when `create`
    // and it is missing, and checks it. Answers noErr, or an error with a
    // text in ErrorText(): fnfErr when it is missing and not made, permErr
    // when it is a link, not a folder, another user's or open to others.
    OSErr Open(const std::string& path, bool create);
    OSErr OpenDefault(bool create) { return Open(DefaultPath(), create); }

    // The opened folder's descriptor (-1 when closed).
    int Descriptor() const { return fFd; }
    const std::string& Path() const { return fPath; }
    const std::string& ErrorText() const { return fErrorText; }
    // A path to `name` inside the opened folder that resolves through the
    // open descriptor (short enough for a socket address).
    std::string PathInside(const char* name) const;

private:
    OSErr Refuse(OSErr code, std::string text);
    OSErr CheckOpened();
    void Close();

    int fFd = -1;
    std::string fPath;
    std::string fErrorText;
};
