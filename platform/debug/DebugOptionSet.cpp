/*
 * Keeps a flat list of named members and reaches their state through the callbacks they were
 * registered with, holding no values itself. The Add methods fill in the callbacks that suit each
 * kind, and Press, Set, Get and Text look a member up by name and check its kind or callbacks
 * before calling. Change notification is separate: Set does not raise it, so whoever changes a
 * value calls NotifyChanged.
 */
#include "platform/debug/DebugOptionSet.h"

#include <algorithm>

namespace platform::debug {

void DebugOptionSet::AddAction(std::string category, std::string name, std::function<void()> invoke) {
    DebugMember member;
    member.kind = DebugMember::Kind::Action;
    member.category = std::move(category);
    member.name = std::move(name);
    member.invoke = std::move(invoke);
    m_members.push_back(std::move(member));
}

// No setter is stored, so Set refuses this member.
void DebugOptionSet::AddReadOnly(std::string category, std::string name, std::function<int()> get) {
    DebugMember member;
    member.kind = DebugMember::Kind::ReadOnly;
    member.category = std::move(category);
    member.name = std::move(name);
    member.get = std::move(get);
    m_members.push_back(std::move(member));
}

void DebugOptionSet::AddValue(std::string category, std::string name, std::function<int()> get,
                              std::function<void(int)> set) {
    DebugMember member;
    member.kind = DebugMember::Kind::Value;
    member.category = std::move(category);
    member.name = std::move(name);
    member.get = std::move(get);
    member.set = std::move(set);
    m_members.push_back(std::move(member));
}

// The choices serve only to label numbers in Text; Set passes on a number that is not among them.
void DebugOptionSet::AddChoice(std::string category, std::string name,
                               std::vector<std::pair<int, std::string>> choices, std::function<int()> get,
                               std::function<void(int)> set) {
    DebugMember member;
    member.kind = DebugMember::Kind::Choice;
    member.category = std::move(category);
    member.name = std::move(name);
    member.choices = std::move(choices);
    member.get = std::move(get);
    member.set = std::move(set);
    m_members.push_back(std::move(member));
}

std::vector<std::string> DebugOptionSet::Categories() const {
    std::vector<std::string> categories;
    // The linear search keeps first-seen order, which a sorted set would lose.
    for (const DebugMember& member : m_members)
        if (std::find(categories.begin(), categories.end(), member.category) == categories.end())
            categories.push_back(member.category);
    return categories;
}

// The pointers refer to elements of m_members, so adding another member can invalidate them. The
// same goes for the result of Find.
std::vector<const DebugMember*> DebugOptionSet::MembersOf(std::string_view category) const {
    std::vector<const DebugMember*> found;
    for (const DebugMember& member : m_members)
        if (member.category == category) found.push_back(&member);
    return found;
}

// Names are searched across all categories and the first match wins, so a later member with the
// same name is reachable only through members() or MembersOf.
const DebugMember* DebugOptionSet::Find(std::string_view name) const {
    for (const DebugMember& member : m_members)
        if (member.name == name) return &member;
    return nullptr;
}

bool DebugOptionSet::Press(std::string_view name) {
    const DebugMember* member = Find(name);
    if (!member || member->kind != DebugMember::Kind::Action || !member->invoke) return false;
    // The action must not add members to this set: growing the vector could destroy the function
    // while it is running.
    member->invoke();
    return true;
}

bool DebugOptionSet::Set(std::string_view name, int value) {
    const DebugMember* member = Find(name);
    if (!member || !member->set) return false;
    if (member->kind != DebugMember::Kind::Value && member->kind != DebugMember::Kind::Choice) return false;
    member->set(value);
    return true;
}

std::optional<int> DebugOptionSet::Get(std::string_view name) const {
    const DebugMember* member = Find(name);
    // Actions carry no getter, so this test covers them as well as unknown names.
    if (!member || !member->get) return std::nullopt;
    return member->get();
}

std::string DebugOptionSet::Text(std::string_view name) const {
    const DebugMember* member = Find(name);
    if (!member || !member->get) return {};
    const int value = member->get();
    if (member->kind == DebugMember::Kind::Choice) {
        // With choices {0,"Off"} and {1,"On"}, a value of 1 shows "On", while 2 has no label and
        // falls through to "2".
        for (const auto& [number, label] : member->choices)
            if (number == value) return label;
    }
    return std::to_string(value);
}

void DebugOptionSet::NotifyChanged(const std::string& name) {
    // There is one listener at a time, and without one the notification does nothing.
    if (m_listener) m_listener(name);
}

}  // namespace platform::debug
