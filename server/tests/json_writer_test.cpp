// The JSON text written straight into list answers: escapes, UTF-8 kept or
// replaced, numbers as amounts have always been written, and commas in
// nested objects and arrays.

#include "core/json_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace vestra::test {

namespace {

// Both helpers write a single value alone and return the finished text.
std::string written(std::string_view text)
{
    JsonWriter out;
    out.value(text);
    return out.take();
}

std::string written(double number)
{
    JsonWriter out;
    out.value(number);
    return out.take();
}

} // namespace

TEST(JsonWriterTest, TextsAreEscapedAndInvalidUtf8BecomesTheReplacementCharacter)
{
    // The UTF-8 bytes of U+FFFD.
    const std::string replacement = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"", R"("")"},
        {"محمد", "\"محمد\""},
        {"quote \" and \\ slash /", R"("quote \" and \\ slash /")"},
        {"line\nbreak\ttab\r\b\f", R"("line\nbreak\ttab\r\b\f")"},
        {std::string("nul\0end", 7), R"("nul\u0000end")"},
        {"\x1f", R"("\u001f")"},
        {"emoji \xF0\x9F\x98\x80", "\"emoji \xF0\x9F\x98\x80\""},
        {"cut \xD9", "\"cut " + replacement + "\""},
        {"stray \x80 byte", "\"stray " + replacement + " byte\""},
        {"overlong \xC0\xAF", "\"overlong " + replacement + replacement + "\""},
        {"surrogate \xED\xA0\x80", "\"surrogate " + replacement + replacement + replacement + "\""},
        {"past max \xF4\x90\x80\x80", "\"past max " + replacement + replacement + replacement + replacement + "\""},
    };
    for (const auto& [input, expected] : cases) {
        std::string text = written(input);
        EXPECT_EQ(text, expected) << "input: " << ::testing::PrintToString(input);
        // Parsed without exceptions, so invalid output shows up as a discarded value instead of a
        // throw.
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << text;
    }
}

TEST(JsonWriterTest, NumbersReadBackExactlyAndWholeAmountsKeepTheirPoint)
{
    // Whole amounts keep ".0", non-finite numbers become null, and the loop checks that each
    // double parses back to the same value.
    EXPECT_EQ(written(150000.0), "150000.0");
    EXPECT_EQ(written(0.0), "0.0");
    EXPECT_EQ(written(1234.5), "1234.5");
    EXPECT_EQ(written(99999999.99), "99999999.99");
    EXPECT_EQ(written(-12.25), "-12.25");
    EXPECT_EQ(written(std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(written(std::numeric_limits<double>::infinity()), "null");
    for (double number : {0.1, 1e21, 1e-7, 123456789.123, 5e-324}) {
        auto parsed = nlohmann::json::parse(written(number));
        EXPECT_EQ(parsed.get<double>(), number) << written(number);
    }
    JsonWriter out;
    // An integer one past 2^53 in size, which a double cannot hold, is written exactly; values
    // written side by side get a comma between them.
    out.value(std::int64_t{-9007199254740993}).value(0);
    EXPECT_EQ(out.text(), "-9007199254740993,0");
}

TEST(JsonWriterTest, NestedObjectsAndArraysAreSeparatedRightly)
{
    JsonWriter out;
    // Commas come only between members and between elements, never after a key; an empty optional
    // writes null, and raw text counts as one element.
    out.beginObject()
        .member("a", 1)
        .key("empty")
        .beginArray()
        .endArray()
        .key("list")
        .beginArray()
        .beginObject()
        .member("x", std::optional<std::string>())
        .member("y", std::optional<std::int64_t>(2))
        .endObject()
        .beginObject()
        .endObject()
        .value(true)
        .raw(R"({"kept":[1,2]})")
        .endArray()
        .member("last", "z")
        .endObject();
    EXPECT_EQ(out.text(), R"({"a":1,"empty":[],"list":[{"x":null,"y":2},{},true,{"kept":[1,2]}],"last":"z"})");
}

} // namespace vestra::test
