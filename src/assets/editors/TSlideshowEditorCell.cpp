/*
 * Builds slide-show table rows by instantiating the cell's window from its nib.
 */
#include "src/assets/editors/TSlideshowEditorCell.h"

#include "src/hiview/nib/UIBCarbonRuntime.h"

CHIView TSlideshowEditorCell::Create() {
    return UIBCarbonRuntime::CreateHIViewFromNib<TSlideshowEditorCell>(TCFString(kNib), TCFString(kCellWindow));
}
