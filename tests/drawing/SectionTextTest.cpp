// Texts from the catalog reach cairo and the SVG whatever their bytes: one bad name
// once cut the rest out of PNG and PDF drawings, left the shared measuring context
// broken for every later drawing, and made SVG files that do not parse.

#include "EvaluationSheet.h"
#include "SectionFont.h"
#include "SectionLayout.h"
#include "SectionModel.h"
#include "SectionRender.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace envcat::drawing;

namespace
{
const std::string kFffd = "\xEF\xBF\xBD";

SectionInput TwoLayers(const std::string& name)
{
    SectionInput in;
    in.Layers = {SectionLayer{name, "砂浆和砌体", 20, 1.0, 0.93},
                 SectionLayer{"重砂浆砌筑粘土砖砌体", "砂浆和砌体", 240, 1.0, 0.81}};
    in.AlphaInner = 8.7;
    in.AlphaOuterWinter = 23.0;
    in.WinterU = 1.9;
    in.SummerU = 1.8;
    in.Attenuation = 8.1;
    in.DelayH = 7.2;
    in.D = 3.3;
    return in;
}

// A name of each kind of bad bytes, and what every drawing shows for it. A GB 2312 name
// read as UTF-8 starts with U+0273, which the CJK face has no glyph for: the files of its
// drawing are refused (the screen's picture still shows it).
const struct
{
    const char* what;
    std::string name;
    std::string shown;
    bool inFace = true;
} kNames[] = {
    {"plain", "水泥砂浆 M5", "水泥砂浆 M5"},
    {"four-byte character", "砂浆\xF0\xA0\xAE\xB7", "砂浆\xF0\xA0\xAE\xB7"}, // U+20BB7
    {"legacy code page", "\xC9\xB3\xBD\xAC", "\xC9\xB3" + kFffd + kFffd, false},
    {"stray byte",
     "a\xFF"
     "b",
     "a" + kFffd + "b"},
    {"cut short", "a\xE4\xB8", "a" + kFffd},
    {"overlong slash", "\xC0\xAF", kFffd + kFffd},
    {"surrogate", "\xED\xA0\x80x", kFffd + "x"},
    {"past U+10FFFF", "\xF4\x90\x80\x80", kFffd},
    {"U+FFFE", "\xEF\xBF\xBE", kFffd},
    {"U+FFFF", "\xEF\xBF\xBF", kFffd},
    {"U+FDD0", "\xEF\xB7\x90", kFffd},
    {"control characters", "a\x01\x1B[2Jb\x7F", "a" + kFffd + kFffd + "[2Jb" + kFffd},
    {"NUL", std::string("a\0b", 3), "a" + kFffd + "b"},
};

bool ParsesAsXml(const std::string& text, std::string& why)
{
    XML_Parser parser = XML_ParserCreate("UTF-8");
    const bool ok =
        XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    if (!ok)
        why = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
              std::to_string(XML_GetCurrentLineNumber(parser));
    XML_ParserFree(parser);
    return ok;
}
} // namespace

TEST(SectionText, BadBytesBecomeOneReplacementEach)
{
    for (const auto& c : kNames)
        EXPECT_EQ(DrawableText(c.name), c.shown) << c.what;
}

// The drawing of a bad name is the drawing of what it shows: nothing after it is lost.
TEST(SectionText, ABadNameDrawsTheWholeDrawing)
{
    for (const auto& c : kNames)
    {
        const SectionImage bad = RenderImage(TwoLayers(c.name), 600, 372);
        const SectionImage shown = RenderImage(TwoLayers(c.shown), 600, 372);
        ASSERT_GT(bad.Width, 0) << c.what;
        EXPECT_TRUE(bad.Pixels == shown.Pixels) << c.what;
    }
}

// The measuring context is shared by every drawing of the process (the browser's
// too): a bad text must not change how the next ones are measured.
TEST(SectionText, ABadNameDoesNotChangeLaterDrawings)
{
    const SectionInput clean = TwoLayers("水泥砂浆");
    const SectionLayout before = LayoutSection(clean, 600, 372);
    const SectionImage imageBefore = RenderImage(clean, 600, 372);
    const double width = TextWidth("传热系数", 12.0);
    ASSERT_GT(width, 0.0);
    for (const auto& c : kNames)
    {
        TextWidth(c.name, 12.0);
        RenderImage(TwoLayers(c.name), 600, 372);
        EXPECT_DOUBLE_EQ(TextWidth("传热系数", 12.0), width) << "after " << c.what;
    }
    const SectionLayout after = LayoutSection(clean, 600, 372);
    const auto a = before.AllTexts(), b = after.AllTexts();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_DOUBLE_EQ(a[i]->Bounds.W, b[i]->Bounds.W) << a[i]->Text;
    EXPECT_TRUE(RenderImage(clean, 600, 372).Pixels == imageBefore.Pixels);
}

TEST(SectionText, EverySvgParsesAsXmlWhateverTheNames)
{
    for (const auto& c : kNames)
    {
        SectionInput in = TwoLayers(c.name);
        in.Layers[1].MaterialType = c.name;
        const std::string svg = RenderSvg(in, 600, 372);
        if (!c.inFace)
        {
            EXPECT_EQ(svg, "") << c.what;
            continue;
        }
        std::string why;
        EXPECT_TRUE(ParsesAsXml(svg, why)) << c.what << ": " << why;
        EXPECT_NE(svg.find(c.shown), std::string::npos) << c.what;
    }
}

TEST(SectionText, PngAndPdfOfABadNameAreWrittenWhenTheFaceHasItsCharacters)
{
    const std::string dir = ::testing::TempDir();
    for (const auto& c : kNames)
        for (const auto& [file, format] :
             {std::pair{"t.png", SectionFormat::Png}, std::pair{"t.pdf", SectionFormat::Pdf}})
        {
            std::string error;
            EXPECT_EQ(WriteSection(TwoLayers(c.name), dir + file, format, 600, error), c.inFace)
                << c.what << " " << file << ": " << error;
        }
}

// A character the section face has no glyph for is never drawn as an empty box or left
// out of a PDF's text: every file drawing and the sheet fail naming it, and write nothing
// (an older file at the path stays as it was).
TEST(SectionText, ACharacterTheFaceLacksFailsEveryDrawingAndWritesNothing)
{
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "undrawable";
    std::filesystem::create_directories(dir);
    const struct
    {
        const char* what;
        std::string name;
        const char* code;
    } cases[] = {
        {"unassigned U+0378", "砂浆\xCD\xB8", "U+0378"},
        {"emoji, in no CJK face", "砂浆\xF0\x9F\x98\x80", "U+1F600"},
    };
    for (const auto& c : cases)
    {
        const SectionInput in = TwoLayers(c.name);
        for (const auto& [file, format] :
             {std::pair{"t.png", SectionFormat::Png}, std::pair{"t.svg", SectionFormat::Svg},
              std::pair{"t.pdf", SectionFormat::Pdf}})
        {
            const std::filesystem::path path = dir / file;
            std::filesystem::remove(path);
            std::string error;
            EXPECT_FALSE(WriteSection(in, path.string(), format, 600, error))
                << c.what << " " << file;
            EXPECT_NE(error.find(c.code), std::string::npos) << c.what << ": " << error;
            EXPECT_FALSE(std::filesystem::exists(path)) << c.what << " " << file;
        }
        std::string error;
        EXPECT_EQ(RenderSvg(in, 600, 372, &error), "") << c.what;
        EXPECT_NE(error.find(c.code), std::string::npos) << c.what << ": " << error;
    }

    // The sheet: a layer name in its table and its drawing.
    SheetInput sheet;
    sheet.Name = "外墙";
    sheet.Layers.push_back(SheetLayer{});
    sheet.Layers[0].Name = "砂浆\xCD\xB8";
    sheet.Section = TwoLayers("砂浆\xCD\xB8");
    const std::filesystem::path pdf = dir / "sheet.pdf";
    {
        std::ofstream(pdf) << "older sheet";
    }
    std::string error;
    EXPECT_FALSE(WriteSheet(sheet, pdf.string(), error));
    EXPECT_NE(error.find("U+0378"), std::string::npos) << error;
    EXPECT_NE(error.find("Noto Sans CJK SC"), std::string::npos) << error;
    std::ifstream in(pdf);
    const std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "older sheet");
    EXPECT_EQ(RenderSheetPdf(sheet), "");
    std::filesystem::remove_all(dir);
}
