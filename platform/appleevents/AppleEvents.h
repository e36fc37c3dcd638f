// The Apple Event Manager's dispatch: event handlers by class and id,
// handling queued high-level events, the current event, sending events (to
// this program, or through a transport to another), and interaction with the
// user during an event.
#pragma once

#include "appleevents/AEDataModel.h"
#include "carbon/dialogs/AppleEventInteraction.h"
#include "carbon/events/Events.h"

// Event classes and ids of the standard suites.
enum : AEEventClass {
    kCoreEventClass = 'aevt',
    kAECoreSuite = 'core',
    kAEMiscStandards = 'misc',
    kAERequiredSuite = 'reqd',
    kAETableSuite = 'tbls',
    kAETextSuite = 'TEXT',
};

enum : AEEventID {
    kAEOpenApplication = 'oapp',
    kAEOpenDocuments = 'odoc',
    kAEPrintDocuments = 'pdoc',
    kAEQuitApplication = 'quit',
    kAEReopenApplication = 'rapp',
    kAEAnswer = 'ansr',
    kAEClone = 'clon',
    kAEClose = 'clos',
    kAECountElements = 'cnte',
    kAECreateElement = 'crel',
    kAEDelete = 'delo',
    kAEDoObjectsExist = 'doex',
    kAEGetClassInfo = 'qobj',
    kAEGetData = 'getd',
    kAEGetDataSize = 'dsiz',
    kAEGetEventInfo = 'gtei',
    kAEMove = 'move',
    kAEOpen = 'odoc',
    kAEPrint = 'pdoc',
    kAESave = 'save',
    kAESetData = 'setd',
    kAECut = 'cut ',
    kAECopy = 'copy',
    kAEPaste = 'past',
    kAEIsUniform = 'isun',
    kAESelect = 'slct',
    kAEUndo = 'undo',
    kAERedo = 'redo',
    kAERevert = 'rvrt',
};

// Save options of close and quit.
enum : FourCharCode {
    kAEYes = 'yes ',
    kAENo = 'no  ',
    kAEAsk = 'ask ',
};

// Send modes. The low two bits choose the reply: kAENoReply queues the event
// and answers at once; kAEQueueReply queues it too (the reply comes back as
// an event of its own); kAEWaitReply handles it before AESend returns and
// fills the reply. The interaction bits are stored in the event's 'inte'
// attribute. kAEDontRecord and kAEDontExecute are noted in the event and,
// for kAEDontExecute, nothing is handled.
enum : AESendMode {
    kAENoReply = 0x00000001,
    kAEQueueReply = 0x00000002,
    kAEWaitReply = 0x00000003,
    kAEDontReconnect = 0x00000080,
    kAEWantReceipt = 0x00000200,
    kAENeverInteract = 0x00000010,
    kAECanInteract = 0x00000020,
    kAEAlwaysInteract = 0x00000030,
    kAECanSwitchLayer = 0x00000040,
    kAEDontRecord = 0x00001000,
    kAEDontExecute = 0x00002000,
    kAEProcessNonReplyEvents = 0x00008000,
};
inline constexpr AESendMode kAEReplyModeMask = 0x00000003;
inline constexpr AESendMode kAEInteractionModeMask = 0x00000030;

enum : AESendPriority {
    kAENormalPriority = 0x00000000,
    kAEHighPriority = 0x00000001,
};

// Who the program lets interact when an event asks (AESetInteractionAllowed).
using AEInteractAllowed = SInt8;
enum : AEInteractAllowed {
    kAEInteractWithSelf = 0,
    kAEInteractWithLocal = 1,
    kAEInteractWithAll = 2,
};

// --- Handlers

using AEEventHandlerProcPtr = OSErr (*)(const AppleEvent* theAppleEvent, AppleEvent* reply,
                                        SRefCon handlerRefcon);
using AEEventHandlerUPP = AEEventHandlerProcPtr;
inline AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr userRoutine) { return userRoutine; }
inline void DisposeAEEventHandlerUPP(AEEventHandlerUPP) {}

// '****' as class or id stands for any. Dispatch looks for (class, id), then
// (class, '****'), then ('****', id), then ('****', '****'). Installing again
// for the same pair replaces the handler. System and application handlers
// share one table here.
OSErr AEInstallEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                            SRefCon handlerRefcon, Boolean isSysHandler);
// errAEHandlerNotFound unless that exact handler is installed for the pair.
OSErr AERemoveEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                           Boolean isSysHandler);
// The handler installed for exactly this pair; errAEHandlerNotFound otherwise.
OSErr AEGetEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP* handler,
                        SRefCon* handlerRefcon, Boolean isSysHandler);

// --- Handling

// Handles one Apple event at once with the installed handler: the handler's
// non-zero status goes into the reply as 'errn' (unless the handler put one)
// and the status is answered; without a handler, errAEEventNotHandled.
// While the handler runs the event is the current event.
OSErr AEProcessEvent(const AppleEvent* theAppleEvent, AppleEvent* reply);
// A kind-23 event record from WaitNextEvent: takes the queued Apple event it
// stands for (its message is the event class, its where holds the four bytes
// of the event id), makes its reply when one was asked for and dispatches it.
// errAENotAppleEvent when nothing is queued for it. A reply asked for with
// kAEQueueReply is queued back to this program as an 'aevt'/'ansr' event.
OSErr AEProcessAppleEvent(const EventRecord* theEventRecord);

// The event being handled (the innermost, when handlers nest), shared with
// the handler: not to be disposed of. Outside handling, a null descriptor and
// errAEDescNotFound.
OSErr AEGetTheCurrentEvent(AppleEvent* theAppleEvent);

// --- Interaction (AEInteractWithUser is in carbon/dialogs/AppleEventInteraction.h)

OSErr AESetInteractionAllowed(AEInteractAllowed level);
OSErr AEGetInteractionAllowed(AEInteractAllowed* level);

// --- Sending

using AEFilterProcPtr = Boolean (*)(EventRecord* theEvent, long returnID, long transactionID,
                                    const AEAddressDesc* sender);
using AEFilterUPP = AEFilterProcPtr;

// Sends an event. To this program (target 'psn ' kCurrentProcess or this
// process's number, 'kpid' of this process, or 'sign' of this program's
// signature): see the send modes above. To any other target through the
// installed transport; without one, procNotFound (-600).
OSErr AESend(const AppleEvent* theAppleEvent, AppleEvent* reply, AESendMode sendMode,
             AESendPriority sendPriority, SInt32 timeOutInTicks, AEIdleUPP idleProc, AEFilterUPP filterProc);

// This program's signature for 'sign' addresses ('????' until set, which
// matches nothing).
void AESetOwnSignature(OSType signature);
OSType AEGetOwnSignature();

// The transport to other processes: called by AESend for every target that
// is not this program, with the send mode as given; it fills the reply for
// kAEWaitReply. The transport owns nothing it is handed.
using AERemoteSendProc = OSErr (*)(const AppleEvent* theAppleEvent, AppleEvent* reply, AESendMode sendMode,
                                   SInt32 timeOutInTicks);
// Installs the transport (null removes it); answers the previous one.
AERemoteSendProc AESetRemoteSendProc(AERemoteSendProc proc);

// What the last self-sent event asked of recording: its send mode carried
// kAEDontRecord or kAEDontExecute. Recording itself is not offered.
struct AESendRecord {
    AESendMode sendMode;
    Boolean dontRecord;
    Boolean dontExecute;
};
AESendRecord AEGetLastSendRecord();

// How many self-sent events wait in the queue for the event loop.
long AECountQueuedEvents();
// Drops every queued event and handler and resets interaction and current
// event state; for tests, which each start from a fresh manager.
void AEResetManagerForTesting();
