#pragma once
// The members a debug panel shows: actions (buttons) and integer values
// (read-only fields, editable fields, or a choice among named numbers), each
// under a category heading, kept in declaration order. The panel finds a
// member by its name and calls it; a value that changes raises the change
// notification with the value's own name so the panel shows the new value.
//
// Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::debug {

struct DebugMember {
    enum class Kind { Action, ReadOnly, Value, Choice };
    Kind kind = Kind::Action;
    std::string category;
    std::string name;
    std::function<void()> invoke;          // actions
    std::function<int()> get;              // values
    std::function<void(int)> set;          // editable values and choices
    std::vector<std::pair<int, std::string>> choices;  // choices: number and name
};

class DebugOptionSet {
public:
    using ChangeListener = std::function<void(const std::string& name)>;

    void AddAction(std::string category, std::string name, std::function<void()> invoke);
    void AddReadOnly(std::string category, std::string name, std::function<int()> get);
    void AddValue(std::string category, std::string name, std::function<int()> get, std::function<void(int)> set);
    void AddChoice(std::string category, std::string name, std::vector<std::pair<int, std::string>> choices,
                   std::function<int()> get, std::function<void(int)> set);

    const std::vector<DebugMember>& members() const { return m_members; }
    // Category headings in the order their first member was declared.
    std::vector<std::string> Categories() const;
    // The members of one category, in declaration order.
    std::vector<const DebugMember*> MembersOf(std::string_view category) const;
    const DebugMember* Find(std::string_view name) const;

    // Calls an action; false when there is no action of that name.
    bool Press(std::string_view name);
    // Writes an editable value or a choice; false when it is neither.
    bool Set(std::string_view name, int value);
    // A value's current number; none for an action or an unknown name.
    std::optional<int> Get(std::string_view name) const;
    // What the panel shows for a value: the number, or the choice's name.
    std::string Text(std::string_view name) const;

    // The change notification.
    void NotifyChanged(const std::string& name);
    void SetChangeListener(ChangeListener listener) { m_listener = std::move(listener); }

private:
    std::vector<DebugMember> m_members;
    ChangeListener m_listener;
};

}  // namespace platform::debug
