#pragma once
// The order objects are drawn and hit in when nothing else decides: the
// scene's roots in order (objects kept across loads after the loaded scene's),
// each object before its children, children in sibling order.

#include <vector>

namespace platform {

class Transform;

// Sibling indices from the root down, after a leading scene number.
std::vector<int> HierarchyPath(const Transform& transform);
// The same path appended to `out`.
void AppendHierarchyPath(const Transform& transform, std::vector<int>& out);
// a comes before b (is drawn under it).
bool HierarchyBefore(const Transform& a, const Transform& b);

}  // namespace platform
