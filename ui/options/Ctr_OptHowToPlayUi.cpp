/*
 * Shows the page whose index matches idxPage and hides the others, on enabling and after each
 * step.
 */
#include "ui/options/Ctr_OptHowToPlayUi.h"

#include "ui/ScreenUtil.h"

void Ctr_OptHowToPlayUi::OnEnable() {
    // The first showing keeps the idxPage it was given.
    if (isStart) idxPage = 0;
    RefreshUi();
    isStart = true;
}

void Ctr_OptHowToPlayUi::RefreshUi() {
    for (size_t i = 0; i < List_ObjPage.size(); ++i)
        screens::SetActive(List_ObjPage[i], static_cast<int>(i) == idxPage);
}

void Ctr_OptHowToPlayUi::OnClickLeft() {
    const int count = static_cast<int>(List_ObjPage.size());
    // With three pages, left from page 0 gives -1 and wraps to 2.
    if (--idxPage < 0) idxPage = count - 1;
    RefreshUi();
}

void Ctr_OptHowToPlayUi::OnClickRight() {
    const int count = static_cast<int>(List_ObjPage.size());
    if (++idxPage >= count) idxPage = 0;
    RefreshUi();
}
