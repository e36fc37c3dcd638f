// The file managers' "Add to Kavor Disc" action. The bundle's resources carry
// it as the package "ZurarIv.plugin", laid out as it goes into the user's
// Contextual Menu Items folder (the desktop's data folder): a script for
// GNOME Files and a service menu for KDE. Installed means every file of the
// package is in place; the state is read from the folders each time.
//
// All calls are for the main thread. Errors are thrown as LException codes:
// file-system codes as they come, -50 for a failed copy or a removal that
// could not find a free name in the Trash, 'nilP' when the bundle or its
// resources are missing.
#pragma once

class UKavorThisCMP {
public:
    // Caches the package's name; every other call starts with it.
    static void Init();
    // Whether every file of the package is in the user's folders. Missing
    // folders are made, and then the answer is false.
    static bool IsInstalled();
    // Copies the files of the package that are missing. Nothing when all are
    // there.
    static void Install();
    // Puts the installed files into the user's Trash, where they can be
    // restored. Nothing when none is installed.
    static void Deinstall();
    // True after a removal in this run that no later Install undid: a file
    // manager that already read the action keeps offering it until it
    // restarts.
    static bool NeedsRestart();
};
