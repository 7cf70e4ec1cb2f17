#pragma once
// The search index of student names: for every word of a student's
// normalised name (students.search_name) each of its endings, so the
// students whose name contains a search word are one range of the index
// (the endings that begin with the word) instead of a test of every name.

#include "core/database.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vestra {

// Replaces the index entries of one student (by row id) with those of its
// normalised name.
void storeNameParts(Connection& db, std::int64_t student, std::string_view searchName);

// The two bounds of the index range of endings that begin with `word`:
// part >= first AND part < second.
std::pair<std::string, std::string> namePartRange(const std::string& word);

} // namespace vestra
