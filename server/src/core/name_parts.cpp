#include "core/name_parts.h"

#include <set>

namespace vestra {

void storeNameParts(Connection& db, std::int64_t student, std::string_view searchName)
{
    db.prepare("DELETE FROM student_name_parts WHERE student = ?").bindAll(student).run();
    std::set<std::string_view> parts;
    std::size_t start = 0;
    while (start < searchName.size()) {
        std::size_t end = searchName.find(' ', start);
        if (end == std::string_view::npos)
            end = searchName.size();
        // Each ending starts at a character, never inside one (UTF-8
        // continuation bytes are 10xxxxxx).
        for (std::size_t i = start; i < end; ++i)
            if ((static_cast<unsigned char>(searchName[i]) & 0xC0) != 0x80)
                parts.insert(searchName.substr(i, end - i));
        start = end + 1;
    }
    for (auto part : parts)
        db.prepare("INSERT INTO student_name_parts (part, student) VALUES (?, ?)").bindAll(part, student).run();
}

std::pair<std::string, std::string> namePartRange(const std::string& word)
{
    // U+10FFFF sorts after every character a normalised name holds.
    return {word, word + "\xF4\x8F\xBF\xBF"};
}

} // namespace vestra
