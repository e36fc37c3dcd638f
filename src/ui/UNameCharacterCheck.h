// The final check of a dialog field that holds a name of one character
// class, once the field's own check has passed.
#pragma once

class CVersatileDialogText;

// True when every character of the field's text belongs to the class. At
// the first character that does not, the field's text is selected, the
// character named in alert 129, and false answered.
bool CheckNameCharacters(CVersatileDialogText* field, bool (*isMember)(char));
