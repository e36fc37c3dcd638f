// CFURL: file URLs, as far as the system needs them, and other URLs kept as
// their text.
//
// A file URL holds an absolute POSIX path; its string is "file://" followed by
// the path with unsafe bytes percent-escaped (UTF-8), and a trailing "/" when
// it names a folder. URLs of other schemes keep their text and answer the
// string calls, but have no file-system path. Malformed percent escapes make
// creation fail (null), never a partial decode.
#pragma once

#include "corefoundation/CFBase.h"
#include "corefoundation/CFString.h"

using CFURLRef = const struct __CFURL*;

enum CFURLPathStyle : CFIndex {
    kCFURLPOSIXPathStyle = 0,
    kCFURLHFSPathStyle = 1,       // not supported: creation returns null
    kCFURLWindowsPathStyle = 2,   // not supported: creation returns null
};

CFTypeID CFURLGetTypeID();

// A relative string is resolved against baseURL (a folder URL) when one is given.
CFURLRef CFURLCreateWithString(CFAllocatorRef allocator, CFStringRef URLString, CFURLRef baseURL);
CFURLRef CFURLCreateWithBytes(CFAllocatorRef allocator, const UInt8* URLBytes, CFIndex length,
                              CFStringEncoding encoding, CFURLRef baseURL);
CFURLRef CFURLCreateAbsoluteURLWithBytes(CFAllocatorRef alloc, const UInt8* relativeURLBytes, CFIndex length,
                                         CFStringEncoding encoding, CFURLRef baseURL, Boolean useCompatibilityMode);
// A relative path is taken against the current working folder.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory);
CFURLRef CFURLCreateWithFileSystemPathRelativeToBase(CFAllocatorRef allocator, CFStringRef filePath,
                                                     CFURLPathStyle pathStyle, Boolean isDirectory,
                                                     CFURLRef baseURL);
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8* buffer, CFIndex bufLen,
                                                 Boolean isDirectory);
CFURLRef CFURLCreateFromFileSystemRepresentationRelativeToBase(CFAllocatorRef allocator, const UInt8* buffer,
                                                               CFIndex bufLen, Boolean isDirectory,
                                                               CFURLRef baseURL);
CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL);

// The whole URL text (not copied: valid while the URL lives).
CFStringRef CFURLGetString(CFURLRef anURL);
CFURLRef CFURLGetBaseURL(CFURLRef anURL);   // always null: URLs are made absolute
// The POSIX path, without a trailing "/" (except for "/"); null for other schemes.
CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle);
// The path as UTF-8 with its terminator; false when it does not fit or is not a file URL.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex maxBufLen);
CFStringRef CFURLCopyScheme(CFURLRef anURL);
CFStringRef CFURLCopyNetLocation(CFURLRef anURL);
CFStringRef CFURLCopyHostName(CFURLRef anURL);
// The path part still percent-escaped.
CFStringRef CFURLCopyPath(CFURLRef anURL);
CFStringRef CFURLCopyStrictPath(CFURLRef anURL, Boolean* isAbsolute);
Boolean CFURLCanBeDecomposed(CFURLRef anURL);
Boolean CFURLHasDirectoryPath(CFURLRef anURL);
CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
// Empty name or no "." after the first character: null.
CFStringRef CFURLCopyPathExtension(CFURLRef url);

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef allocator, CFURLRef url, CFStringRef pathComponent,
                                               Boolean isDirectory);
CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef allocator, CFURLRef url);
CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef allocator, CFURLRef url, CFStringRef extension);
CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef allocator, CFURLRef url);

// Decodes %XX escapes as UTF-8, except those decoding to characters in
// charactersToLeaveEscaped (null: leave all escaped; "": decode all). Null on
// a malformed escape or bytes that are not UTF-8.
CFStringRef CFURLCreateStringByReplacingPercentEscapes(CFAllocatorRef allocator, CFStringRef originalString,
                                                       CFStringRef charactersToLeaveEscaped);
CFStringRef CFURLCreateStringByReplacingPercentEscapesUsingEncoding(CFAllocatorRef allocator, CFStringRef origString,
                                                                    CFStringRef charsToLeaveEscaped,
                                                                    CFStringEncoding encoding);
// Escapes every character that is not legal in a URL, and the characters of
// legalURLCharactersToBeEscaped, except those in charactersToLeaveUnescaped.
CFStringRef CFURLCreateStringByAddingPercentEscapes(CFAllocatorRef allocator, CFStringRef originalString,
                                                   CFStringRef charactersToLeaveUnescaped,
                                                   CFStringRef legalURLCharactersToBeEscaped,
                                                   CFStringEncoding encoding);
// Whether the file exists (file URLs only).
Boolean CFURLResourceIsReachable(CFURLRef url, CFErrorRef* error);
