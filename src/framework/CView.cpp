#include "src/framework/CView.h"

CView* CView::sPreparedView = nullptr;

CView::~CView() {
    if (sPreparedView == this) sPreparedView = nullptr;
}
