#pragma once
// Students and name queries for the one search rule (common/search_text.h),
// run against vestra-server and against the client's offline cache: each
// pair says whether the query finds that student. Plain C++ (UTF-8), no Qt.

#include <array>

namespace vestra::test {

struct SearchStudent {
    const char* key;
    const char* firstName;
    const char* fatherName;
    const char* lastName;
};

inline constexpr std::array<SearchStudent, 9> kSearchStudents = {{
    {"ahmad", "أحمد", "إبراهيم", "العلي"},
    {"fatima", "فاطمة", "محمود", "الزهراء"},
    {"mustafa", "مصطفى", "آدم", "الحلبي"},
    {"amina", "آمنة", "يوسف", "المؤمن"},
    {"aisha", "عائشة", "سليم", "الشامي"},
    {"muhammad", "مُحَمَّد", "خالد", "الخطيب"},
    {"samer", "سامر", "نـور", "الكردي"},
    {"sami", "Sami", "Georges", "Haddad"},
    {"digits", "طالب٣", "ٱنس", "المصري"},
}};

struct SearchPair {
    const char* query;
    const char* key;  // the student the pair is about
    bool found;
};

inline constexpr std::array<SearchPair, 24> kSearchPairs = {{
    {"احمد", "ahmad", true},           // أ → ا
    {"أحمد", "ahmad", true},
    {"ابراهيم", "ahmad", true},        // إ → ا
    {"ادم", "mustafa", true},          // آ → ا
    {"انس", "digits", true},           // ٱ → ا
    {"ٱحمد", "ahmad", true},           // ٱ in the query
    {"فاطمه", "fatima", true},         // ة → ه
    {"فاطمة", "fatima", true},
    {"مصطفي", "mustafa", true},        // ى → ي
    {"المومن", "amina", true},         // ؤ → و
    {"امنه", "amina", true},
    {"عايشه", "aisha", true},          // ئ → ي
    {"محمد", "muhammad", true},        // the stored name's vowel marks
    {"مُحمّد", "muhammad", true},        // the query's vowel marks
    {"ســامر", "samer", true},         // tatweel in the query
    {"نور", "samer", true},            // tatweel in the stored name
    {"SAMI", "sami", true},            // Latin case
    {"haddad", "sami", true},
    {"طالب3", "digits", true},         // Arabic-Indic digit stored
    {"طالب۳", "digits", true},         // Persian digit typed
    {"احمد العلي", "ahmad", true},     // every word must match, in any order
    {"العلي احمد", "ahmad", true},
    {"احمد الحلبي", "ahmad", false},
    {"محمود الحلبي", "fatima", false},
}};

} // namespace vestra::test
