/*
 * Harmless defaults for the saver channel: ids pass through unchanged, and ReadData leaves the
 * caller's buffer untouched.
 */
#include "src/builders/saving/CISOSaver.h"

CISOSaver::~CISOSaver() = default;

short CISOSaver::MapVRefNum(short saved) { return saved; }

void CISOSaver::NoteSourceFolder(short, UInt32) {}

UInt32 CISOSaver::MapDirID(short, UInt32 saved) { return saved; }

void CISOSaver::ReadData(void*, long) {}

void CISOSaver::WriteData(void*, long) {}
