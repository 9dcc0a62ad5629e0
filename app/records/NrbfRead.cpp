/*
 * Runs a typed read over a parsed graph and turns standard exceptions into a false result with an
 * error text. Run parses the bytes, wraps the graph in a Context and hands the callback a
 * reference to the root. The Context refuses cycles, type mix-ups and excessive unfolding, and its
 * path tells where a failure happened. Missing members are gathered aside and reach the report
 * only on success.
 */
#include "app/records/Nrbf.h"

#include <new>

namespace records::nrbf {

// The whole path must match as Context::Missing wrote it, indexes included.
bool ReadReport::IsMissing(std::string_view path) const {
    for (const auto& member : missingMembers)
        if (member == path) return true;
    return false;
}

namespace read_detail {
namespace {
// What one file may unfold into: records, lists and list elements built, and
// bytes of text copied. Far above any save (a long-playing player's user
// record builds about two thousand objects).
constexpr std::size_t kMaxBuiltObjects = 1u << 20;
constexpr std::size_t kMaxCopiedTextBytes = 32u << 20;
}  // namespace

// Tests only the kind of object; expected serves the message and is not compared with the class
// name.
const ParsedClass& Context::ClassOf(const Object& object, std::string_view expected) const {
    if (object.kind != Object::Kind::Class) Fail("found a text or an array where " + std::string(expected) + " belongs");
    return graph_.classes[static_cast<std::size_t>(object.classIndex)];
}

// With 5 and 7 open, entering 5 again throws, so a cycle cannot recurse forever.
void Context::Enter(int32_t id) {
    if (InProgress(id)) Fail("object " + std::to_string(id) + " refers back to itself");
    inProgress_.push_back(id);
}

bool Context::InProgress(int32_t id) const {
    for (int32_t open : inProgress_)
        if (open == id) return true;
    return false;
}

std::shared_ptr<void> Context::FindShared(int32_t id, const void* typeKey) const {
    const auto it = shared_.find(id);
    if (it == shared_.end()) return nullptr;
    // The stored pointer is untyped, so this comparison keeps a caller from treating the object as
    // another type.
    if (it->second.typeKey != typeKey) Fail("object " + std::to_string(id) + " is held as two different types");
    return it->second.object;
}

void Context::KeepShared(int32_t id, const void* typeKey, std::shared_ptr<void> object) {
    shared_.emplace(id, Shared{typeKey, std::move(object)});
}

void Context::Spend(std::size_t objects, std::size_t textBytes) {
    objects_ += objects;
    textBytes_ += textBytes;
    if (objects_ > kMaxBuiltObjects || textBytes_ > kMaxCopiedTextBytes)
        Fail("the file unfolds into more data than any save");
}

// The parts items, index 3 and count give items[3].count; an index gets no dot before it.
std::string Context::Path() const {
    std::string path;
    for (const auto& part : path_) {
        if (part.index >= 0) {
            path += "[" + std::to_string(part.index) + "]";
        } else {
            if (!path.empty()) path += '.';
            path += part.name;
        }
    }
    return path;
}

void Context::Missing(std::string_view member) {
    if (!missing_) return;
    std::string path = Path();
    if (!path.empty()) path += '.';
    path += member;
    missing_->push_back(std::move(path));
}

void Context::Fail(const std::string& what) const {
    const std::string path = Path();
    throw FormatError(path.empty() ? what : what + " (in " + path + ")");
}

// On failure only the error is set, and missingMembers keeps whatever it held before.
bool Run(std::string_view bytes, ReadReport* report, const std::function<void(Context&, const Value&)>& read) {
    std::vector<std::string> missing;
    try {
        const Graph graph = ParseGraph(bytes);
        Context ctx(graph, &missing);
        Value root;
        root.kind = Value::Kind::Reference;
        root.id = graph.rootId;
        read(ctx, root);
    } catch (const std::bad_alloc&) {
        if (report) report->error = "out of memory";
        return false;
    } catch (const std::exception& e) {
        if (report) report->error = e.what();
        return false;
    }
    if (report) {
        report->error.clear();
        report->missingMembers = std::move(missing);
    }
    return true;
}

}  // namespace read_detail
}  // namespace records::nrbf
