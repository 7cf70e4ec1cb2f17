#pragma once
// Writes JSON text straight into one string: the long list answers are
// written this way instead of being built as a tree of values first (the
// tree cost more than the database reads of a page).
//
// Texts are written as UTF-8; a byte that does not belong to valid UTF-8 is
// written as U+FFFD, so the answer is always valid JSON and valid UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vestra {

class JsonWriter {
public:
    explicit JsonWriter(std::size_t expectedSize = 0) { out_.reserve(expectedSize); }

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // A member's name; its value is written next.
    JsonWriter& key(std::string_view name);

    JsonWriter& value(std::string_view text);
    JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(std::int64_t number);
    JsonWriter& value(int number) { return value(static_cast<std::int64_t>(number)); }
    // Written as the shortest text that reads back as the same number, with
    // ".0" when whole (as amounts have always been written); null when not
    // finite.
    JsonWriter& value(double number);
    JsonWriter& value(bool flag);
    JsonWriter& null();
    template <typename T>
    JsonWriter& value(const std::optional<T>& maybe)
    {
        return maybe ? value(*maybe) : null();
    }
    // A value that is already JSON text.
    JsonWriter& raw(std::string_view json);

    template <typename T>
    JsonWriter& member(std::string_view name, const T& v)
    {
        return key(name).value(v);
    }

    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void separate();
    void writeString(std::string_view text);

    std::string out_;
    bool needsComma_ = false;
};

} // namespace vestra
