/*
 * Maps typed characters one for one, with no beep and none dropped.
 */
#include "src/ui/CMacCharsFilter.h"

char CMacCharsFilter::ConvertChar(CVersatileDialogText*, char ch) { return ch == ':' ? '-' : ch; }
