#include "backend/battle/BattleModule.h"

namespace backend {

void BattleModule::Install(ServerContext&) {}

}  // namespace backend
