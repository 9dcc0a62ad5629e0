/*
 * The name joins process id, a counter and a random number, keeping objects and parallel test
 * programs apart.
 */
#include "support/TempDir.h"

#include <atomic>
#include <random>
#include <string>
#include <system_error>
#include <unistd.h>

namespace testing_support {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    auto name = "lumo-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                std::to_string(rd());
    m_path = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    std::error_code ec;
    // A failed removal lands in ec, not in an exception.
    std::filesystem::remove_all(m_path, ec);
}

}  // namespace testing_support
