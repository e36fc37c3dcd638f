// Starting a program the user named in the preferences on some documents:
// either a desktop entry (an id such as "labels.desktop", or the path of a
// .desktop file) or a command line. A command line is split into words the
// way a shell would read them, but no shell ever runs: the program is started
// directly, the documents' paths appended as arguments of their own. The
// environment holds extra NAME=VALUE pairs for the program. Does not wait for
// the program to end. No program, or one that cannot be started, gives
// kLSApplicationNotFoundErr; an empty name paramErr.
#pragma once

#include "files/LaunchServices.h"

#include <string>
#include <vector>

OSStatus LSOpenApplicationWithDocuments(const std::string& application, const std::vector<std::string>& documents,
                                        const std::vector<std::string>& environment);
