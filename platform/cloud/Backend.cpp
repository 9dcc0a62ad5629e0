/*
 * Owns the single embedded server: the first Instance() call builds it, and after ResetInstance()
 * the next call builds another.
 */
#include "platform/cloud/Backend.h"

#include "platform/storage/DataFolder.h"

namespace platform::cloud {
namespace {
std::unique_ptr<Backend> g_instance;
}

// Relies on m_database being declared before m_functions, which is constructed from it.
Backend::Backend(Database::Options options) : m_database(std::move(options)), m_functions(m_database) {}

Backend& Backend::Instance() {
    if (!g_instance) {
        Database::Options options;
        options.file = DataFolder::Path() / kDatabaseFileName;
        g_instance = std::make_unique<Backend>(std::move(options));
    }
    return *g_instance;
}

void Backend::ResetInstance() { g_instance.reset(); }

}  // namespace platform::cloud
