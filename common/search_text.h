#pragma once
// The one spelling rule for name search, shared by vestra-server and the
// client's offline cache: both sides compare normalised text, so a clerk who
// types "احمد" finds "أحمد", "فاطمه" finds "فاطمة" and "مصطفي" finds "مصطفى".
//
//   alef forms أ إ آ ٱ → ا      ى → ي      ة → ه      ؤ → و      ئ → ي
//   tatweel and the short-vowel marks removed
//   Latin A–Z lower-cased
//   Arabic-Indic ٠–٩ and Persian ۰–۹ digits → 0–9
//
// Plain C++ on UTF-8 bytes, no Qt: the server and the client compile this
// same file. Stray bytes that are not part of a UTF-8 sequence are dropped.

#include <initializer_list>
#include <string>
#include <string_view>

namespace vestra {

std::string normalizeSearchText(std::string_view utf8);

// The text a name search looks in: the name's parts joined by single spaces
// (empty parts left out), normalised.
std::string searchNameOf(std::initializer_list<std::string_view> parts);

} // namespace vestra
