/*
 * Turns a visit to a directory into visits to its entries, which do nothing unless overridden.
 */
#include "src/builders/iso/CISODirVisitor.h"

#include "src/builders/iso/CISODir.h"

void CISODirVisitor::Visit(CISODir& dir) { dir.AcceptForEachNode(*this); }

void CISODirVisitor::Visit(CISODir&, long, tISONode&) {}
