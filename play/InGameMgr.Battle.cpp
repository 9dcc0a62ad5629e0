// The battle side of the controller. The PvP and Survival flows fill these;
// classic play calls them at its fixed points (state entries, pause, clear,
// undo) and, until the flows exist, they do nothing.

#include "play/InGameMgr.h"

void InGameMgr::StartPvpTimer() {}
void InGameMgr::StopPvpTimer() {}
void InGameMgr::StartNetworkChecker() {}
void InGameMgr::StopNetworkChecker() {}
void InGameMgr::OnPvpApplicationPause(bool pause) { (void)pause; }
void InGameMgr::OnPvpFlee() {}
void InGameMgr::OnEnterStatePvpFinish() {}
void InGameMgr::OnPvpStageClear() {}
void InGameMgr::CheckPvpUndoActivate() {}
void InGameMgr::RefreshPvpUndoBtn() {}
void InGameMgr::OnClickPVPUndo() {}
void InGameMgr::NotifyMatchAppQuit() {}
