#include "src/hiview/StDisableInlineEditing.h"

#include "src/hiview/InlineEditing.h"

StDisableInlineEditing::StDisableInlineEditing() { DisableInlineEditing(); }

StDisableInlineEditing::~StDisableInlineEditing() { EnableInlineEditing(); }
