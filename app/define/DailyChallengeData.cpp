/*
 * Dates a new record today; any other day must be assigned afterwards.
 */
#include "app/define/DailyChallengeData.h"

namespace AppDefine {

DailyChallengeData::DailyChallengeData() : Challenge_Date(platform::DateTime::Today()) {}

}  // namespace AppDefine
