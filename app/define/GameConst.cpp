/*
 * Looks the store link up in the settings on each call, without caching.
 */
#include "app/define/GameConst.h"

#include "platform/core/Settings.h"

namespace AppDefine::GameConst {

std::string REVIEW_URL() { return platform::Settings::Instance().GetString("app.review_url"); }

}  // namespace AppDefine::GameConst
