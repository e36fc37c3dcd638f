// What the row model asks of the list that shows its rows: to take the row
// list (which stays the model's) and to redraw its descent pop-up.
#pragma once

class CArray;

class FileListView {
public:
    virtual ~FileListView() = default;
    virtual void SetArray(CArray* rows, bool owns) = 0;
    virtual void AdjustDescentListPopup() = 0;
};
