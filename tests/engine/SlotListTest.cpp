/*
 * Checks how SlotList decides which cards become playable and how a slot reacts to adding,
 * touching and removing its card. OpenSlot only reports ids; the caller then marks those slots
 * touchable, and removing cards uncovers the slots beneath. Each slot works on its own copy of the
 * layout entry but keeps a pointer to the original.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/data/DataSlotInfo.h"
#include "engine/logic/SlotList.h"

using Lumo::CARD_KIND;
using Lumo::Data::DataCard;
using Lumo::Data::DataSlotInfo;
using Lumo::Logic::SlotList;

namespace {

// The covers are the ids of the slots that must be empty before this one can open.
DataSlotInfo Slot(int id, std::vector<int32_t> covers, bool child = false) {
    DataSlotInfo info;
    info.m_id = id;
    info.m_open_slot = std::move(covers);
    info.m_child = child;
    return info;
}

std::vector<int32_t> Opened(const SlotList& slots) {
    std::vector<int32_t> ids;
    slots.OpenSlot(ids);
    return ids;
}

}  // namespace

TEST(SlotList, ASlotOpensOnlyWhenEveryCoverIsEmpty) {
    // Slot 1 lies under 2 and 3; slot 4 is a stack's child and never opens itself.
    const std::vector<DataSlotInfo> layout = {Slot(1, {2, 3}), Slot(2, {}), Slot(3, {}), Slot(4, {}, true)};
    SlotList slots;
    // The loop takes references because a slot stores the address of its layout entry; the layout
    // must therefore outlive the list.
    for (const auto& info : layout) slots.AddSlot(info);
    for (int id : {1, 2, 3, 4}) slots.AddCard(id, DataCard::Create(CARD_KIND::SPADE, id, 0, false, false));

    EXPECT_EQ(Opened(slots), (std::vector<int32_t>{2, 3}));
    // Touchable cards still cover slot 1: only removing them from 2 and 3 opens it.
    slots.FindSlot(2)->SetTouch(true);
    slots.FindSlot(3)->SetTouch(true);
    EXPECT_TRUE(Opened(slots).empty()) << "touchable cards are never reported again";

    slots.RemoveCard(2);
    EXPECT_TRUE(Opened(slots).empty()) << "one cover left";
    slots.RemoveCard(3);
    EXPECT_EQ(Opened(slots), (std::vector<int32_t>{1}));
    EXPECT_EQ(slots.Count(), 4) << "OpenSlot changes nothing";
}

TEST(SlotList, SlotsCopyTheLayoutAndTouchWritesFollowTheRules) {
    DataSlotInfo info = Slot(7, {8});
    info.m_child_slot = {9};
    SlotList slots;
    slots.AddSlot(info);
    auto& slot = slots.Slots().front();
    // This grows only the slot's copy of the cover list, while origin still points at the caller's
    // entry.
    slot.slot.m_open_slot.push_back(10);
    EXPECT_EQ(info.m_open_slot.size(), 1u) << "the stage's lists are its own";
    EXPECT_EQ(slot.origin, &info);

    // Without a card the write has no effect, so a card has to be added before its slot can be
    // made touchable.
    slot.SetTouch(true);  // empty slot: ignored
    EXPECT_FALSE(slot.Touch());

    slots.AddCard(7, DataCard::Create(CARD_KIND::HEART, 4, 0, false, false));
    slot.SetTouch(true);
    EXPECT_TRUE(slot.Touch());
    EXPECT_TRUE(slot.card->m_isCardFront) << "touchable turns the card face up";
    slot.SetTouch(false);
    EXPECT_FALSE(slot.Touch());
    EXPECT_TRUE(slot.card->m_isCardFront) << "writing false leaves the face up";
    EXPECT_EQ(slot.DataHash()["SlotID"], 7);
    EXPECT_EQ(slot.DataHash()["Card"]["CardNo"], 4);

    EXPECT_TRUE(slots.HasCard());
    EXPECT_NE(slots.RemoveCard(7), nullptr);
    EXPECT_FALSE(slots.HasCard());
    // Removing from an emptied slot and from an unknown id both give null, and adding to an
    // unknown id returns false.
    EXPECT_EQ(slots.RemoveCard(7), nullptr);
    EXPECT_EQ(slots.RemoveCard(99), nullptr);
    EXPECT_FALSE(slots.AddCard(99, DataCard::Create(CARD_KIND::HEART, 4, 0, false, false)));
}
