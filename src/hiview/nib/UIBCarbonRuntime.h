// Windows and views from nib files (the bundle's window descriptions). The
// reference to each nib is made on its first use and kept for the life of the
// process, so every later window of the same nib is built from what was read
// then. Main thread only.
#pragma once

#include "carbon/nib/IBCarbonRuntime.h"
#include "src/foundation/text/TCFString.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/views/CreateTView.h"
#include "src/hiview/views/TContainerView.h"

class UIBCarbonRuntime {
public:
    // A new invisible window; a missing nib or window is thrown with the
    // platform's status.
    static WindowRef CreateWindowFromNib(const TCFString& nibName, const TCFString& windowName);

    // Gives the view the nib window's content: the view takes the content's
    // size and every view of the content, in order, keeping its frame. The
    // emptied template window is disposed of. title, when given, receives
    // the window's title.
    static void InitializeHIViewFromNib(const CHIView& view, const TCFString& nibName, const TCFString& windowName,
                                        TCFString* title = nullptr);

    // A new view of class T, in no window, holding the nib window's content.
    template <class T>
    static CHIView CreateHIViewFromNib(const TCFString& nibName, const TCFString& windowName,
                                       TCFString* title = nullptr) {
        CHIView view = CreateTView<T>(CGRectMake(0, 0, 1, 1), nullptr);
        InitializeHIViewFromNib(view, nibName, windowName, title);
        return view;
    }
    static CHIView CreateContainerViewFromNib(const TCFString& nibName, const TCFString& windowName,
                                              TCFString* title = nullptr) {
        return CreateHIViewFromNib<TContainerView>(nibName, windowName, title);
    }

private:
    static IBNibRef GetNibReference(const TCFString& nibName);
};
