#pragma once
// Deterministic demo data: sections, Damascus transport sectors and students
// with fees, discounts, payments over the last twelve months and a few
// photos. The same seed on the same day gives the same data.

#include "core/database.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

namespace vestra {

class DemoSeeder {
public:
    struct Summary {
        int students = 0;
        int payments = 0;
        int photos = 0;
    };

    DemoSeeder(Connection& db, std::filesystem::path photoDir, std::uint64_t seed,
               std::chrono::system_clock::time_point now);

    // Throws std::runtime_error when the database already holds students.
    Summary run(int studentCount);

private:
    std::uint64_t below(std::uint64_t n) { return rng_() % n; }
    bool chance(int percent) { return static_cast<int>(below(100)) < percent; }
    template <typename List>
    const auto& pick(const List& list)
    {
        return list[below(std::size(list))];
    }
    std::string uuid();
    std::string phone(const char* prefix, int digits);
    void addLists();
    std::string photoFor(int index);

    Connection& db_;
    std::filesystem::path photoDir_;
    std::mt19937_64 rng_;
    std::chrono::system_clock::time_point now_;
};

} // namespace vestra
