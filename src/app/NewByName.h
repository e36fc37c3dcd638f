// The one factory that turns a pane class's name, as a dialog's item list
// writes it, into a new object of that class: default-constructed and not
// yet initialised; the caller initialises it from the item and owns it.
#pragma once

class CView;

// The whole name, letter case included, must match a class the factory
// knows; any other name answers null.
CView* __NewByName(const char* name);
