// The mix-in of check boxes and radio buttons: a group number (0: in no
// group) and the enclosure that lists the button. When a button turns on,
// the others of its group in the same enclosure turn off, if either it or
// they are radio buttons.
#pragma once

class CGroupButtonEnclosure;
class CView;

class CGroupButton {
public:
    // With an enclosure, joins the nearest group enclosure from it up.
    explicit CGroupButton(CView* enclosure = nullptr, short group = 0);
    CGroupButton(const CGroupButton&) = delete;
    CGroupButton& operator=(const CGroupButton&) = delete;
    // Leaves the enclosure's list.
    virtual ~CGroupButton();

    // From view up through its enclosures, the first group enclosure lists
    // this button; nothing when there is none.
    void IGroupButton(CView* view);

    // Turns off when other is another button of the same non-zero group and
    // either of the two is a radio button.
    virtual void TurningOn(CGroupButton* other);
    // A button of a non-zero group tells its enclosure that it turns on.
    virtual void TellTurningOn();
    virtual void TurnOff() {}
    virtual bool IsRadioButton() const { return false; }

    short GetGroupNumber() const { return fGroupNumber; }
    void SetGroupNumber(short group) { fGroupNumber = group; }
    CGroupButtonEnclosure* GetGroupEnclosure() const { return fGroupEnclosure; }
    // The enclosure is going; the button is listed nowhere after.
    void ForgetEnclosure(CGroupButtonEnclosure* enclosure);

protected:
    short fGroupNumber = 0;
    CGroupButtonEnclosure* fGroupEnclosure = nullptr;
};
