#include "src/builders/CISODirVisitor.h"

#include "src/builders/CISODir.h"

void CISODirVisitor::Visit(CISODir& dir) { dir.AcceptForEachNode(*this); }

void CISODirVisitor::Visit(CISODir&, long, tISONode&) {}
