// The desktop's default application for a content type, as Launch Services
// keeps a default role handler: here the "[Default Applications]" group of
// mimeapps.list in $XDG_CONFIG_HOME (~/.config when unset), where the
// desktop's file managers and xdg-mime look. The handler is a desktop file's
// id ("kavor.desktop").
//
// Every other line of the file stays as it was; the new file is written
// beside the old one and renamed over it, so a reader sees either whole.
// A content type or handler that could change other lines (line breaks,
// '=', '[' or ']', ';' in the handler) is refused with paramErr.
#pragma once

#include "corefoundation/CFString.h"
#include "files/Files.h"

using LSRolesMask = UInt32;
inline constexpr LSRolesMask kLSRolesAll = 0xFFFFFFFF;

OSStatus LSSetDefaultRoleHandlerForContentType(CFStringRef inContentType, LSRolesMask inRole,
                                               CFStringRef inHandlerBundleID);
