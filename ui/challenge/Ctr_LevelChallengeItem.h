#pragma once
// One level button of a chapter page: the locked face (a padlock, grey on a
// coming-soon placeholder) or the unlocked face with the level number on one
// of four pictures, the cleared star or, for the level to play next, the
// empty star with its glow; every tenth level carries the hard marker.

#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {
class GameObject;
class Image;
class Text;
namespace render {
struct Sprite;
}
}  // namespace platform

class Ctr_LevelChallengeUi;

class Ctr_LevelChallengeItem : public platform::Component {
public:
    static constexpr platform::Color kLockGrey{0.45f, 0.45f, 0.45f, 1};

    Ctr_LevelChallengeUi* CtrLevelChallengeUi = nullptr;
    platform::GameObject* Obj_PanLock = nullptr;
    platform::GameObject* Obj_PanUnLock = nullptr;
    platform::GameObject* Obj_imgClearStar = nullptr;
    platform::GameObject* Obj_imgEmptyStar = nullptr;
    platform::GameObject* Obj_NowLevelPTC = nullptr;
    platform::Text* lbl_Level = nullptr;
    platform::Image* img_Main = nullptr;
    std::vector<std::shared_ptr<const platform::render::Sprite>> List_SprMain;  // used in turn by page position
    platform::Image* Img_Lock = nullptr;
    platform::GameObject* Obj_Hard = nullptr;
    int Level = 0;

    // `idx` is the position on the page; `disabled` marks a coming-soon
    // placeholder, which is always shown locked (its number may lie past the
    // last level, so it must never start a game).
    void RefreshUi(int idx, int level, bool disabled);
    // A locked face answers a tap with why it is locked.
    void BtnClick_Level();
    bool IsLockedShown() const;

    static constexpr const char* kLockedTerm = "KEY_LEVELCHALLENGE_LOCKED_TOAST";  // {0}: the level to play

private:
    void TellLocked() const;
    bool comingSoon_ = false;
};
