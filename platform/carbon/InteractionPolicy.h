// Who answers in place of the user when nobody can: every alert the program
// puts up in a headless run is described to the current interaction policy,
// which picks the button. The default policy refuses: it answers the alert's
// cancel button, or its default button when it has no other. Tests install a
// scripted policy, and may install an observer that sees every alert and
// beep as it happens.
#pragma once

#include "base/MacTypes.h"

#include <string>
#include <vector>

using AlertType = SInt16;
enum : AlertType {
    kAlertStopAlert = 0,
    kAlertNoteAlert = 1,
    kAlertCautionAlert = 2,
    kAlertPlainAlert = 3,
};

// One button of an alert: its 'DITL' item number and title (UTF-8).
struct AlertButton {
    SInt16 item;
    std::string title;
};

// An alert as the user would see it.
struct AlertRequest {
    SInt16 alertID = 0;
    AlertType type = kAlertPlainAlert;
    // The static texts in item order, ^0..^3 filled in (UTF-8).
    std::vector<std::string> texts;
    // The buttons in item order.
    std::vector<AlertButton> buttons;
    SInt16 defaultItem = 1;
    // 0 when the alert has no cancel button.
    SInt16 cancelItem = 0;

    // The answer of a user who declines.
    SInt16 RefusalItem() const { return cancelItem ? cancelItem : defaultItem; }
    bool HasButton(SInt16 item) const;
    // The title of the button with that item number; empty when none.
    std::string ButtonTitle(SInt16 item) const;
};

// An answer of 0 leaves the alert up: it then runs on its events (its
// filter, typed keys, its own time-out), as it would before a user who has
// not answered yet.
inline constexpr SInt16 kAlertLeftToEvents = 0;

class InteractionPolicy {
public:
    virtual ~InteractionPolicy() = default;
    // The item number that answers the alert ('DITL' items for Alert, button
    // positions 1 default, 2 cancel, 3 other for standard alerts and sheets).
    virtual SInt16 AnswerAlert(const AlertRequest& alert) = 0;
    // Whether a user may be asked now, when the application is not in front
    // (AEInteractWithUser).
    virtual bool AllowInteraction() { return false; }
};

// The default: declines every alert.
class RefusingPolicy : public InteractionPolicy {
public:
    SInt16 AnswerAlert(const AlertRequest& alert) override { return alert.RefusalItem(); }
};

class InteractionObserver {
public:
    virtual ~InteractionObserver() = default;
    virtual void AlertAnswered(const AlertRequest& /*alert*/, SInt16 /*itemHit*/) {}
    virtual void Beeped() {}
};

// Neither is owned; null puts back the refusing policy, or no observer.
void SetInteractionPolicy(InteractionPolicy* policy);
InteractionPolicy& CurrentInteractionPolicy();
void SetInteractionObserver(InteractionObserver* observer);
InteractionObserver* CurrentInteractionObserver();
