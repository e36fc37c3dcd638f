/*
 * Gives a versatile text field its default rules for typing and validation.
 */
#include "src/framework/dialogs/CVersatileTextFilter.h"

#include "src/framework/dialogs/CVersatileDialogText.h"

char CVersatileTextFilter::ConvertChar(CVersatileDialogText* /*field*/, char ch) { return ch; }

// The qualified call skips the field's own Validate, which would call back here without end.
bool CVersatileTextFilter::Validate(CVersatileDialogText* field) { return field->CDialogText::Validate(); }
