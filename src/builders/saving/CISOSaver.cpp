#include "src/builders/saving/CISOSaver.h"

CISOSaver::~CISOSaver() = default;

short CISOSaver::MapVRefNum(short saved) { return saved; }

void CISOSaver::ReadData(void*, long) {}

void CISOSaver::WriteData(void*, long) {}
