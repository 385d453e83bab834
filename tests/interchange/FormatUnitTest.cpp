// The formats' readers and writers without a database: the JSON reader's lines and
// refusals, exact numbers, RFC 4180 records and the IDF object syntax.

#include "CatalogCsv.h"
#include "CatalogIdf.h"
#include "CatalogJson.h"
#include "InputText.h"
#include "JsonText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>

namespace
{
using namespace envcat::interchange;

std::string JsonError(const std::string& text)
{
    try
    {
        ParseJson(text, "f.json");
    }
    catch (const InputError& e)
    {
        return e.what();
    }
    return "";
}

TEST(JsonReader, KeepsTheLineOfEveryValue)
{
    const JsonValue v = ParseJson("{\n \"a\": [1,\n 2],\n \"b\": \"x\"\n}", "f.json");
    EXPECT_EQ(v.line, 1);
    EXPECT_EQ(v.Find("a")->items[0].line, 2);
    EXPECT_EQ(v.Find("a")->items[1].line, 3);
    EXPECT_EQ(v.Find("b")->line, 4);
}

TEST(JsonReader, ReadsEscapesAndRefusesWhatJsonDoesNotAllow)
{
    const JsonValue v = ParseJson(R"(["\u6c34\"\\\n", "\ud83d\ude00"])", "f.json");
    EXPECT_EQ(v.items[0].text, "水\"\\\n");
    EXPECT_EQ(v.items[1].text, "\xF0\x9F\x98\x80");
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"{\"a\": 1, \"a\": 2}", "f.json:1: malformed JSON: the member \"a\" is given twice"},
        {"[\"\\ud83d\"]", "f.json:1: malformed JSON: a \\u escape holds half a surrogate pair"},
        {"[01]", "f.json:1: malformed JSON: ',' or ']' was expected"},
        {"[1.]", "f.json:1: malformed JSON: a number needs a digit after the decimal point"},
        {"[NaN]", "f.json:1: malformed JSON: unexpected character 'N'"},
        {"[\"a\nb\"]", "f.json:1: malformed JSON: a string holds a raw control character (a line "
                       "break must be written \\n)"},
        {"[1] [2]", "f.json:1: malformed JSON: unexpected text after the end of the document"},
        {"\n\n{\"a\" 1}", "f.json:3: malformed JSON: ':' was expected after the member name \"a\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonError(c.text), c.error) << c.text;
    EXPECT_EQ(JsonError(std::string(65, '[') + std::string(65, ']')),
              "f.json:1: malformed JSON: nested more than 64 levels deep");
}

TEST(Numbers, ShortestFormReadsBackToTheSameDouble)
{
    std::mt19937_64 rng(20261218);
    std::uniform_real_distribution<double> exponent(-30, 30);
    for (int i = 0; i < 10000; ++i)
    {
        const double v = std::pow(10.0, exponent(rng)) * (rng() % 2 ? 1 : -1);
        const std::string s = ShortestNumber(v);
        double back = 0;
        std::from_chars(s.data(), s.data() + s.size(), back);
        ASSERT_EQ(back, v) << s;
        // And the JSON reader reads the same text to the same double.
        ASSERT_EQ(ParseJson("[" + s + "]", "n.json").items[0].number, v) << s;
    }
    EXPECT_EQ(ShortestNumber(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(ShortestNumber(240.0), "240");
}

// The writer's short way for whole numbers and few decimals gives exactly the text
// of the general one, at the edges too (trailing zeros, where scientific notation
// is shorter, the 10^12 bound, values that are no short decimal).
TEST(Numbers, TheShortWayWritesWhatToCharsWrites)
{
    std::mt19937_64 rng(20261219);
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.001,
                                  0.0005,
                                  0.1 + 0.2,
                                  1e-7,
                                  10000,
                                  100000,
                                  1230000,
                                  12300000,
                                  123000000,
                                  1e11,
                                  999999999999.999,
                                  1e12,
                                  1e12 + 0.5,
                                  123456789012.25,
                                  5e-324,
                                  1.7976931348623157e308};
    for (int i = 0; i < 200000; ++i)
    {
        const long long digits =
            static_cast<long long>(rng() % 2000000000000000ULL) >> (rng() % 50);
        const double scale[] = {1, 10, 100, 1000, 10000};
        const double v = static_cast<double>(digits) / scale[rng() % 5];
        values.push_back(rng() % 2 ? v : -v);
        values.push_back(std::ldexp(static_cast<double>(rng() % (1ULL << 53)),
                                    static_cast<int>(rng() % 80) - 60));
    }
    for (const double v : values)
    {
        char fast[32], general[32];
        const std::string a(fast, WriteShortestNumber(fast, v));
        const std::string b(general, std::to_chars(general, general + sizeof general, v).ptr);
        ASSERT_EQ(a, b) << v;
    }
}

// The writer's text, byte for byte: layout, escapes, numbers, empty lists, the
// optional properties; and the reader reads it back to a document written the same.
TEST(JsonWriter, WritesTheCatalogByteForByte)
{
    CatalogDocument doc;
    MaterialTypeEntry mortar{"砂浆 \"A\"\\", {}, {}};
    MaterialEntry m1;
    m1.name = "水泥砂浆\t1\n";
    m1.density = 1800;
    m1.conductivity = 0.1 + 0.2;
    m1.specificHeat = 1.05;
    MaterialEntry m2 = m1;
    m2.name = "EPS\x01\x7f/";
    m2.density = 1e-7;
    m2.conductivity = 1.2345678901234568e20;
    m2.specificHeat = 1.38;
    m2.properties = {{kVapourPermeability, 0.0000162}, {kMaxGain, 15}};
    mortar.materials = {m1, m2};
    doc.materialTypes = {mortar, {"空", {}, {}}};
    LayerEntry l1{mortar.name, m1.name, 20, 1, {}};
    LayerEntry l2{mortar.name, m2.name, 0.5, 1.2, {}};
    ConstructionEntry wall{"外墙 1", true, {l1, l2, l1}, {}, SourceEntry{"GB 50176", "2016", ""}};
    ConstructionEntry bare{"无层", false, {}, {}, std::nullopt};
    doc.categories = {{"外墙",
                       3,
                       {{"砖墙", {wall, bare}, {}, BoundaryEntry{"unheated", -2.5}},
                        {"空类型", {}, {}, std::nullopt}},
                       {},
                       BoundaryEntry{"exterior", NAN}},
                      {"空", -1, {}, {}, std::nullopt}};
    const std::string expected = R"({
  "format": "envcat-catalog",
  "version": 1,
  "material_types": [
    {
      "name": "砂浆 \"A\"\\",
      "materials": [
        {"name": "水泥砂浆\t1\n", "density": 1800, "conductivity": 0.30000000000000004, "specific_heat": 1.05},
        {"name": "EPS\u0001\u007f/", "density": 1e-07, "conductivity": 123456789012345683968, "specific_heat": 1.38, "properties": {"max_gain": 15, "vapour_permeability": 1.62e-05}}
      ]
    },
    {
      "name": "空",
      "materials": []
    }
  ],
  "categories": [
    {
      "name": "外墙",
      "order": 3, "boundary": {"side": "exterior"},
      "types": [
        {
          "name": "砖墙", "boundary": {"side": "unheated", "temperature_c": -2.5},
          "constructions": [
            {
              "name": "外墙 1",
              "demo_picture": true, "source": {"document": "GB 50176", "edition": "2016", "note": ""},
              "layers": [
                {"material_type": "砂浆 \"A\"\\", "material": "水泥砂浆\t1\n", "thickness_mm": 20, "factor": 1},
                {"material_type": "砂浆 \"A\"\\", "material": "EPS\u0001\u007f/", "thickness_mm": 0.5, "factor": 1.2},
                {"material_type": "砂浆 \"A\"\\", "material": "水泥砂浆\t1\n", "thickness_mm": 20, "factor": 1}
              ]
            },
            {
              "name": "无层",
              "demo_picture": false,
              "layers": []
            }
          ]
        },
        {
          "name": "空类型",
          "constructions": []
        }
      ]
    },
    {
      "name": "空",
      "order": -1,
      "types": []
    }
  ]
}
)";
    const std::string text = WriteCatalogJson(doc);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(WriteCatalogJson(ReadCatalogJson(text, "golden.json")), text);
    EXPECT_EQ(WriteCatalogJson(CatalogDocument()),
              "{\n  \"format\": \"envcat-catalog\",\n  \"version\": 1,\n  \"material_types\": [],\n"
              "  \"categories\": []\n}\n");
}

// The catalog reader's own refusals: each names the line and the field.
TEST(JsonCatalogReader, RefusesMissingRepeatedUnknownAndMistypedMembers)
{
    const std::string head = "{\"format\": \"envcat-catalog\", \"version\": 1,\n";
    const std::string material = "{\"name\": \"M\", \"density\": 1, \"conductivity\": 1, "
                                 "\"specific_heat\": 1";
    auto types = [&](const std::string& materials)
    {
        return head + "\"material_types\": [{\"name\": \"T\", \"materials\": [\n" + materials +
               "]}],\n\"categories\": []}";
    };
    auto construction = [&](const std::string& c)
    {
        return head +
               "\"material_types\": [],\n\"categories\": [{\"name\": \"C\", \"order\": 1, "
               "\"types\": [{\"name\": \"T\", \"constructions\": [\n" +
               c + "]}]}]}";
    };
    const struct
    {
        std::string text;
        const char* error;
    } cases[] = {
        {"{\"format\": \"envcat-catalog\", \"version\": 1, \"categories\": []}",
         "c.json:1: field material_types: the member \"material_types\" is missing"},
        {types(material + "}"), ""},
        {types(material + ", \"name\": \"N\"}"),
         "c.json:3: malformed JSON: the member \"name\" is given twice"},
        {types(material + ", \"properties\": {\"a\": 1, \"a\": 2}}"),
         "c.json:3: malformed JSON: the member \"a\" is given twice"},
        {types(material + ", \"properties\": {\"a\": \"x\"}}"),
         "c.json:3: field a: must be a number"},
        {types(material + ", \"properties\": [1]}"),
         "c.json:3: field properties: the properties are an object of numbers"},
        {types("{\"name\": 5, \"density\": 1, \"conductivity\": 1, \"specific_heat\": 1}"),
         "c.json:3: field name: must be a text"},
        {types("{\"name\": \"M\", \"density\": 1, \"conductivity\": 1}"),
         "c.json:3: field specific_heat: the member \"specific_heat\" is missing"},
        {types(material + ", \"colour\": 1}"), "c.json:3: field colour: unknown member \"colour\""},
        {types(material + ", \"density\": [1}"),
         "c.json:3: malformed JSON: the member \"density\" is given twice"},
        {construction("{\"name\": \"W\", \"demo_picture\": 1, \"layers\": []}"),
         "c.json:4: field demo_picture: must be true or false"},
        {construction("{\"name\": \"W\", \"demo_picture\": false, \"layers\": {}}"),
         "c.json:4: field layers: must be an array"},
        {construction("{\"name\": \"W\", \"demo_picture\": false, \"layers\": [7]}"),
         "c.json:4: field layers: a layer is an object"},
        {construction("{\"name\": \"W\", \"demo_picture\": false, \"layers\": [{\"material\": "
                      "\"M\", \"thickness_mm\": 1, \"factor\": 1}]}"),
         "c.json:4: field material_type: the member \"material_type\" is missing"},
        {construction("{\"name\": \"W\" \"demo_picture\": false}"),
         "c.json:4: malformed JSON: ',' or '}' was expected"},
        {head + "\"material_types\": [], \"categories\": [{\"name\": \"C\", \"order\": 1.5, "
                "\"types\": []}]}",
         "c.json:2: field order: the order must be a whole number"},
        {head + "\"material_types\": [], \"categories\": [{\"name\": \"C\", \"order\": 1, "
                "\"boundary\": {\"side\": \"attic\"}, \"types\": []}]}",
         "c.json:2: field side: the side must be exterior, interior or unheated"},
        {head + "\"material_types\": [], \"categories\": [{\"name\": \"C\", \"order\": 1, "
                "\"boundary\": {\"side\": \"unheated\"}, \"types\": []}]}",
         "c.json:2: field temperature_c: an unheated side needs a temperature_c in [-60, 60] °C"},
        {head + "\"material_types\": [], \"categories\": [{\"name\": \"C\", \"order\": 1, "
                "\"types\": [{\"name\": \"T\", \"constructions\": [], \"boundary\": "
                "{\"side\": \"interior\", \"temperature_c\": 5}}]}]}",
         "c.json:2: field temperature_c: only an unheated side has a temperature"},
        {"[]", "c.json:1: the document must be a JSON object"},
    };
    for (const auto& c : cases)
    {
        std::string error;
        try
        {
            ReadCatalogJson(c.text, "c.json");
        }
        catch (const InputError& e)
        {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(Csv, SplitsRecordsAsRfc4180Says)
{
    const std::vector<CsvRecord> r = ParseCsv("a,\"b,c\",\"d\"\"e\"\r\n\"f\ng\",,h\n\n", "f.csv");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].fields, (std::vector<std::string>{"a", "b,c", "d\"e"}));
    EXPECT_EQ(r[1].fields, (std::vector<std::string>{"f\ng", "", "h"}));
    EXPECT_EQ(r[0].line, 1);
    EXPECT_EQ(r[1].line, 2);
    // A record after a quoted line break starts on the next physical line.
    EXPECT_EQ(ParseCsv("\"x\ny\"\nz\n", "f.csv")[1].line, 3);
}

TEST(Idf, ParsesCommentsLineBreaksAndTheExportsNotes)
{
    const std::vector<IdfObject> o = ParseIdf("! header\n"
                                              "!envcat {\"a\": 1}\n"
                                              "Material,  ! comment, with; separators\n"
                                              "  A1 - 1 IN STUCCO,\n"
                                              "  Smooth,0.1,\n"
                                              "  ,\n"
                                              "  9;Version,9.6;\n",
                                              "f.idf");
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0].className, "Material");
    EXPECT_EQ(o[0].meta, "{\"a\": 1}");
    ASSERT_EQ(o[0].fields.size(), 5u);
    EXPECT_EQ(o[0].fields[0].value, "A1 - 1 IN STUCCO");
    EXPECT_EQ(o[0].fields[0].line, 4);
    EXPECT_EQ(o[0].fields[3].value, "");
    EXPECT_EQ(o[0].fields[4].line, 7);
    EXPECT_EQ(o[1].className, "Version");
    EXPECT_EQ(o[1].meta, "");
    // A long comment goes on in continuation lines, joined as written: blanks inside a
    // line kept, blanks and a CR at its end dropped (the export never ends a piece with
    // a blank).
    EXPECT_EQ(
        ParseIdf("!envcat {\"a\": \"x y\r\n!envcat+ z\", \r\n!envcat+\"b\": 2}\r\nVersion,9.6;\n",
                 "f.idf")[0]
            .meta,
        "{\"a\": \"x y z\",\"b\": 2}");
}

// Which encoding the names and fields of a file with "!" comments are read in: UTF-8
// when they are (whatever the comments hold), else Windows-1252 or GB 18030, told
// apart by the runs of bytes above 0x7F where both read them.
TEST(InputText, CommentedTextIsReadInTheEncodingItsDataFits)
{
    const struct
    {
        const char* what;
        std::string bytes;
        std::string text;
        std::string encoding; // empty: refused with error
        std::string error;
    } cases[] = {
        {"Latin-1 in a comment only",
         "M,\xE7\xA0\x96; ! 20 \xB0"
         "C\n",
         "M,砖; ! 20 \xEF\xBF\xBD"
         "C\n",
         "UTF-8", ""},
        {"a BOM and a comment byte", "\xEF\xBB\xBFM,a; ! \x92\n", "M,a; ! \xEF\xBF\xBD\n",
         "UTF-8 (BOM)", ""},
        {"a Windows quote both read (odd run)", "M,it\x92s;\n", "M,it’s;\n", "Windows-1252", ""},
        {"Chinese both read (even runs)", "M,\xCB\xAE\xC4\xE0;\n", "M,水泥;\n", "GB 18030", ""},
        {"a GB byte Windows-1252 leaves undefined", "M,\x81\x40;\n", "M,丂;\n", "GB 18030", ""},
        {"a byte neither reads", "M,a;\nM,\x81;\n", "", "",
         "f.idf:2: the line holds bytes that are not UTF-8, and the file's names and fields read "
         "neither as Windows-1252 nor as GB 18030 (only comments may hold other bytes)"},
        {"a BOM with other data", "\xEF\xBB\xBFM,\xE9;\n", "", "",
         "f.idf:1: the file starts with a UTF-8 byte-order mark but is not valid UTF-8"},
    };
    for (const auto& c : cases)
    {
        std::string encoding;
        try
        {
            EXPECT_EQ(DecodeCommentedText(c.bytes, "f.idf", '!', encoding), c.text) << c.what;
            EXPECT_EQ(encoding, c.encoding) << c.what;
            EXPECT_TRUE(c.error.empty()) << c.what;
        }
        catch (const InputError& e)
        {
            EXPECT_EQ(e.what(), c.error) << c.what;
        }
    }
}
} // namespace
