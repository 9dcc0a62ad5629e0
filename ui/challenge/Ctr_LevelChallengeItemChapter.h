#pragma once
// One entry of the chapter list: the chapter's name and how many of its
// levels are cleared; the shown chapter is framed. A tap shows that chapter.

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {
class GameObject;
class LocalizedText;
class Text;
}  // namespace platform

class Ctr_LevelChallengeUi;

class Ctr_LevelChallengeItemChapter : public platform::Component {
public:
    Ctr_LevelChallengeUi* CtrLevelChallengeUi = nullptr;
    platform::GameObject* Obj_PanSelected = nullptr;
    platform::LocalizedText* LZP_Chapter = nullptr;  // "CHAPTER_NAME"
    platform::Text* lbl_Chapter = nullptr;           // the text LZP_Chapter writes
    platform::Text* lbl_Collect = nullptr;
    platform::Color ColorText_UnSelect = platform::Color::white();
    platform::Color ColorText_Selected = platform::Color::white();
    int ChapterIdx = 0;

    void RefreshUi(int idx, bool selected);
    void BtnClick_Level();
};
