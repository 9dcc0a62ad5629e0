// Undo. The full rules (taking a card back to the layout or the stock, the
// undo allowance and its rewarded-ad offer) come with the undo work; until
// then the space key and the undo button take nothing back.

#include "play/InGameMgr.h"

void InGameMgr::OnClickUndo() {}

void InGameMgr::CheckBattleUndoActivate() {}
