/*
 * Ties the switch for in-place editing to a scope: construction disables it and destruction
 * enables it, also when an exception unwinds.
 */
#include "src/hiview/inline/StDisableInlineEditing.h"

#include "src/hiview/inline/InlineEditing.h"

StDisableInlineEditing::StDisableInlineEditing() { DisableInlineEditing(); }

StDisableInlineEditing::~StDisableInlineEditing() { EnableInlineEditing(); }
