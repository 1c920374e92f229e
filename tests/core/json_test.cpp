/*
 * Pins down the JSON reader and writer by exact texts. On the way in, `parse_text` builds a
 * `Value` tree, `read_value` fills a record from such a tree, and `read_text` goes from text to
 * record and adds line and column to its errors. On the way out, `Writer` emits values in call
 * order and `to_sorted_text` prints a tree with sorted keys. The two records declared here supply
 * the field lists that drive the reading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/parse.h"
#include "json/record.h"
#include "json/writer.h"

namespace velmoran::json {
namespace {

// Pairs a required and an optional field for text and for another type. The order in `fields()` is
// also the order of the array form, so `["a",null,3,null]` fills name, note, count and flag.
struct Sample {
    std::string name;
    std::optional<std::string> note;
    int64_t count = 0;
    std::optional<bool> flag;
    static constexpr auto fields() {
        return json::fields("Sample",
                            field("name", &Sample::name),
                            optional("note", &Sample::note),
                            field("count", &Sample::count),
                            optional("flag", &Sample::flag));
    }
};

// Adds fields with defaults. A defaulted field may be left out and then keeps its initializer, but
// unlike an optional one it does not take null: `"version":null` is a type error.
struct Nested {
    std::string id;
    double score = 0;
    std::vector<std::string> tags;
    std::map<std::string, Sample> parts;
    int64_t version = 1;  // when left out
    static constexpr auto fields() {
        return json::fields("Nested",
                            field("id", &Nested::id),
                            field("score", &Nested::score),
                            defaulted("tags", &Nested::tags),
                            defaulted("parts", &Nested::parts),
                            defaulted("version", &Nested::version));
    }
};

// Syntax must be right here; the text returned comes from the record reader alone. Success gives
// "ok", so one table column can hold both outcomes.
std::string argument_error(const char* text) {
    auto parsed = parse_text(text);
    EXPECT_TRUE(parsed.ok()) << text;
    auto read = read_value<Sample>(*parsed, Mode::Argument);
    return read.ok() ? "ok" : read.error();
}

TEST(RecordReader, ArgumentErrorsInBothForms) {
    struct Case {
        const char* input;
        const char* error;
    };
    // Unknown keys are skipped, even when repeated, while a repeated known key is refused. Number
    // kind follows the spelling: `1e1` and `35.0` are floating point though whole, and `-0` is
    // too, as an integer cannot keep the sign. 9223372036854775808 is 2^63, one above the int64
    // maximum, so it is a wrong value and not a wrong type. The array form needs all four places,
    // optional ones included. Its elements are read before a surplus is noticed, so
    // `[1,null,3,null,1]` reports the bad name and not the length.
    const Case cases[] = {
        {R"({"name":"a","count":3})", "ok"},
        {R"({"name":"a","count":3,"extra":{"deep":[1,{"x":null}]},"extra":2})", "ok"},
        {R"({"name":"","note":null,"count":-5,"flag":null})", "ok"},
        {R"(["a",null,3,null])", "ok"},
        {R"({})", "missing field `name`"},
        {R"({"name":"a"})", "missing field `count`"},
        {R"({"Name":"a","count":1})", "missing field `name`"},
        {R"({"name":"a","name":"b","count":1})", "duplicate field `name`"},
        {R"({"name":1,"count":"x"})", "invalid type: string \"x\", expected i64"},  // "count" < "name"
        {R"({"name":5,"count":1})", "invalid type: integer `5`, expected a string"},
        {R"({"name":"a","count":35.0})", "invalid type: floating point `35.0`, expected i64"},
        {R"({"name":"a","count":1e1})", "invalid type: floating point `10.0`, expected i64"},
        {R"({"name":"a","count":-0})", "invalid type: floating point `-0.0`, expected i64"},
        {R"({"name":"a","count":"35"})", "invalid type: string \"35\", expected i64"},
        {R"({"name":"a","count":9223372036854775807})", "ok"},
        {R"({"name":"a","count":-9223372036854775808})", "ok"},
        {R"({"name":"a","count":9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"name":"a","count":null})", "invalid type: null, expected i64"},
        {R"({"name":"a","count":1,"flag":1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"name":"a","count":1,"note":true})", "invalid type: boolean `true`, expected a string"},
        {R"({"name":[],"count":1})", "invalid type: sequence, expected a string"},
        {R"({"name":{},"count":1})", "invalid type: map, expected a string"},
        {R"({"name":"a","count":1,"flag":"x"})", "invalid type: string \"x\", expected a boolean"},
        {R"(["a",null,3])", "invalid length 3, expected struct Sample with 4 elements"},
        {R"([])", "invalid length 0, expected struct Sample with 4 elements"},
        {R"(["a",null,3,null,1])", "invalid length 5, expected fewer elements in array"},
        {R"([1,null,3,null,1])", "invalid type: integer `1`, expected a string"},
        {R"(null)", "invalid type: null, expected struct Sample"},
        {R"("x")", "invalid type: string \"x\", expected struct Sample"},
        {R"(7)", "invalid type: integer `7`, expected struct Sample"},
        {R"(false)", "invalid type: boolean `false`, expected struct Sample"},
    };
    for (const auto& c : cases) EXPECT_EQ(argument_error(c.input), c.error) << c.input;
}

TEST(RecordReader, ObjectFormReadsOptionalsAsNotGiven) {
    auto v = parse_text(R"({"count":7,"name":"Asha","note":"hi","flag":false})");
    ASSERT_TRUE(v.ok());
    auto s = read_value<Sample>(*v);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s->name, "Asha");
    EXPECT_EQ(s->note, "hi");
    EXPECT_EQ(s->count, 7);
    // An empty optional does not equal false, so this also proves that the flag was given.
    EXPECT_EQ(s->flag, false);
    // An explicit null (`note`) and a missing key (`flag`) end the same way, as an empty optional.
    auto t = read_value<Sample>(*parse_text(R"({"count":7,"name":"x","note":null})"));
    ASSERT_TRUE(t.ok());
    EXPECT_FALSE(t->note.has_value());
    EXPECT_FALSE(t->flag.has_value());
}

TEST(RecordReader, WholeTextErrorsCarryPositions) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Lines count from 1, columns are byte positions in the line, and empty text gives column 0. A
    // wrong scalar is reported at its first byte: in `{"id":"a","score":1,"version":null}` the
    // null starts at column 31. A fault of a whole container is reported at its closing bracket,
    // so `{"id":"a"}` lacks `score` at column 10. Syntax wins over types: `[1,2` has a number
    // where the id belongs, yet the error is the early end. A surplus array element is "trailing
    // characters" here, not an invalid length.
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"   ", "EOF while parsing a value at line 1 column 3"},
        {R"({"id":"a","score":1} x)", "trailing characters at line 1 column 22"},
        {"{\"id\":\"a\",\"score\":1}\n\t ", "ok"},
        {R"({"id":"a","score":1,"id":"b"})", "duplicate field `id` at line 1 column 26"},
        {"{\"id\":\"a\",\n\"score\":\"x\"}", "invalid type: string \"x\", expected f64 at line 2 column 9"},
        {R"({"id":"a"})", "missing field `score` at line 1 column 10"},
        {R"(["a",1])", "ok"},
        {R"(["a"])", "invalid length 1, expected struct Nested with 5 elements at line 1 column 5"},
        {R"(["a",1,[],{},2,"extra"])", "trailing characters at line 1 column 16"},
        {R"({"id":"a","score":1,"version":null})", "invalid type: null, expected i64 at line 1 column 31"},
        {R"({"id":"a","score":1,"version":2.5})", "invalid type: floating point `2.5`, expected i64 at line 1 column 31"},
        {R"({"id":"a","score":1,"tags":"x"})", "invalid type: string \"x\", expected a sequence at line 1 column 28"},
        {R"({"id":"a","score":1,"parts":[]})", "invalid type: sequence, expected a map at line 1 column 30"},
        {R"({"id":"a","score":)", "EOF while parsing a value at line 1 column 18"},
        {R"({"id":"a" "score":1})", "expected `,` or `}` at line 1 column 11"},
        {R"({"id":"a)", "EOF while parsing a string at line 1 column 8"},
        {R"([1,2)", "EOF while parsing a list at line 1 column 4"},
        {R"({"id":tru})", "expected value at line 1 column 10"},
        {"{\"id\":\"a\\q\"}", "invalid escape at line 1 column 9"},
        {"\"\xff\"", "invalid unicode code point at line 1 column 2"},
    };
    for (const auto& c : cases) {
        auto r = read_text<Nested>(c.text);
        EXPECT_EQ(r.ok() ? std::string("ok") : r.error(), c.error) << c.text;
    }
}

TEST(RecordReader, DefaultsListsMapsAndRepeatedMapKeys) {
    auto r = read_text<Nested>(
        R"({"score":2.5,"id":"n","tags":["a","b"],"parts":{"x":{"name":"1","count":1},"x":{"name":"2","count":2}}})");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_DOUBLE_EQ(r->score, 2.5);
    EXPECT_EQ(r->tags, (std::vector<std::string>{"a", "b"}));
    // A repeated key in a map replaces the earlier entry, where a repeated record field would be
    // an error.
    ASSERT_EQ(r->parts.size(), 1u);
    EXPECT_EQ(r->parts.at("x").name, "2");
    EXPECT_EQ(r->version, 1);

    auto e = read_text<Nested>(R"({"id":"n","score":1,"parts":{"x":{"name":"a","count":"1"}}})");
    ASSERT_FALSE(e.ok());
    // Column 54 is the opening quote of `"1"`: the position is that of the innermost value, not of
    // `parts` or `x`.
    EXPECT_EQ(e.error(), "invalid type: string \"1\", expected i64 at line 1 column 54");
}

// Too large is an error in both directions, but too small is not: 1e-400 underflows and reads as
// zero.
TEST(Parser, NumbersOutOfRange) {
    EXPECT_EQ(parse_text("[1e400]").error(), "number out of range at line 1 column 2");
    auto tiny = parse_text("[1e-400, -0.0]");
    ASSERT_TRUE(tiny.ok());
    EXPECT_EQ(tiny->items[0].number, 0.0);
    EXPECT_EQ(parse_text("[-2e308]").error(), "number out of range at line 1 column 2");
}

TEST(Parser, DeepNestingIsRefusedNotOverflowed) {
    // The brackets are left open on purpose: the depth limit has to stop the parser before it
    // reaches the end of the text or uses up the stack.
    std::string deep(100000, '[');
    auto r = parse_text(deep);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("recursion limit exceeded", 0), 0u) << r.error();
    std::string ok = std::string(100, '[') + std::string(100, ']');
    EXPECT_TRUE(parse_text(ok).ok());
}

TEST(Parser, UnescapesStringsAndKeepsDevanagari) {
    // The raw string leaves the backslashes for the parser. The second item is a surrogate pair:
    // 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. Half a pair and an unescaped control character are
    // refused below.
    auto r = parse_text(R"(["\u0915\u093f", "\ud83d\ude00", "a\"b\\c\/\n", "कि"])");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->items[0].string, "कि");
    EXPECT_EQ(r->items[1].string, "\U0001F600");
    EXPECT_EQ(r->items[2].string, "a\"b\\c/\n");
    EXPECT_EQ(r->items[3].string, "कि");
    EXPECT_FALSE(parse_text(R"(["\ud800"])").ok());
    EXPECT_FALSE(parse_text("[\"a\x01\"]").ok());
}

TEST(Writer, FloatsKeepAFractionAndRoundTrip) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{88.0, "88.0"}, {0.1, "0.1"},     {-2.5, "-2.5"},  {1e20, "1e20"},
                          {1.5e-7, "1.5e-7"}, {0.0, "0.0"}, {-0.0, "-0.0"}, {123456.75, "123456.75"}};
    // Compared as text because -0.0 equals 0.0 as a number. A whole value keeps `.0` or an
    // exponent, so it reads back as floating point and not as an integer.
    for (const auto& c : cases) EXPECT_EQ(format_float(c.value), c.text);
    // These include the smallest positive and the largest finite double; reading the text back
    // must give exactly the same value.
    for (double d : {0.1 + 0.2, 1.0 / 3, 6.02214076e23, 5e-324, 1.7976931348623157e308}) {
        EXPECT_EQ(std::strtod(format_float(d).c_str(), nullptr), d);
    }
    // JSON has no spelling for NaN or infinity, so both are written as null.
    Writer w;
    w.begin_array().floating(std::numeric_limits<double>::quiet_NaN()).floating(INFINITY).end_array();
    EXPECT_EQ(w.text(), "[null,null]");
}

TEST(Writer, RecordsInFieldOrderAndFreeValuesSorted) {
    Writer w;
    w.begin_object()
        .field("zeta", "Z")
        .field("alpha", int64_t{-3})
        .field("note", std::optional<std::string>{})
        .field("ok", true)
        .key("list")
        .begin_array()
        .string("a")
        .integer(1)
        .end_array()
        .field("hi", "नमस्ते \"q\" \\ \n\x01\x1f")
        .end_object();
    EXPECT_EQ(w.text(),
              R"({"zeta":"Z","alpha":-3,"note":null,"ok":true,"list":["a",1],"hi":"नमस्ते \"q\" \\ \n\u0001\u001f"})");

    Value v = Value::object();
    v.set("b", Value::of(1));
    v.set("a", Value::of("x"));
    v.set("Z", Value::array({Value::of(true), Value::null()}));
    v.set("\xe0\xa4\x95", Value::of(2.0));
    Value inner = Value::object();
    inner.set("y", Value::of(1));
    inner.set("x", Value::of(2));
    v.set("c", inner);
    // Keys sort by byte at both levels: `Z` (0x5A) precedes `a` (0x61), and the Devanagari key,
    // starting with 0xE0, comes last. Array items keep their order.
    EXPECT_EQ(to_sorted_text(v), "{\"Z\":[true,null],\"a\":\"x\",\"b\":1,\"c\":{\"x\":2,\"y\":1},\"\xe0\xa4\x95\":2.0}");
}

}  // namespace
}  // namespace velmoran::json
