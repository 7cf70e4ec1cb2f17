#pragma once

#include "features/home/domain/entities/home_stats.h"

#include <QString>

#include <variant>

// Nothing asked yet.
struct HomeInitial {
    bool operator==(const HomeInitial&) const = default;
};

// The first figures (or the figures after an error) are on their way.
struct HomeLoading {
    bool operator==(const HomeLoading&) const = default;
};

// The figures shown.
struct HomeLoaded {
    HomeStats stats;
    bool operator==(const HomeLoaded&) const = default;
};

// No figures: neither the server nor the cache gave any.
struct HomeError {
    QString message;
    bool operator==(const HomeError&) const = default;
};

using HomeState = std::variant<HomeInitial, HomeLoading, HomeLoaded, HomeError>;
