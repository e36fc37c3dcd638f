// The replaceable rules of a versatile text field: how a typed character is
// converted and how the whole text is judged. The base keeps every
// character and judges as a plain dialog text field does; a field holds its
// filter without owning it.
#pragma once

class CVersatileDialogText;

class CVersatileTextFilter {
public:
    virtual ~CVersatileTextFilter() = default;

    // The character to type in place of ch; 0 drops it without a sound.
    virtual char ConvertChar(CVersatileDialogText* field, char ch);
    // False after the complaint was shown.
    virtual bool Validate(CVersatileDialogText* field);
};
