#pragma once
// A popup the back key can close. The game-scene controller keeps the open
// popups (through BackKeyHandler) and, on the back key, calls ClosePopup of
// the most recently opened one, or simply hides it when it has none.

class IPopupInterface {
public:
    virtual ~IPopupInterface() = default;
    virtual void ClosePopup() = 0;
};
