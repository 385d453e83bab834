// Every construction of the starter catalog drawn from its evaluated wall: the
// materials' types come from the catalog, the picture is not blank, and the drawings
// land in the build tree for people to look at.

#include "CQVBSDataAdmin.h"
#include "CQVCrXs.h"
#include "CQVDBGlobalSetting.h"
#include "CatalogTestDb.h"
#include "SectionRender.h"
#include "SectionSource.h"
#include "StarterCatalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

using namespace envcat::drawing;

namespace
{
class StarterDrawingTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        m_createSchema = false;
        CatalogDbTest::SetUp();
        CString error;
        ASSERT_EQ(envcat::InitCatalog(Db(), false, error), envcat::InitResult::Created) << error;
    }

    // Every evaluated wall of the catalog with its category name.
    std::vector<std::pair<std::string, CQVWallData>> AllWalls()
    {
        std::vector<std::pair<std::string, CQVWallData>> all;
        CQVBSDataAdmin admin;
        CQVBSDataAdmin::tagBSNode* root = admin.GetBSNodes(1);
        for (const auto* category : root->Children)
            for (const auto* typeNode : category->Children)
            {
                CQVBSType type;
                EXPECT_TRUE(type.ReadData(typeNode->Id, nullptr));
                CQVArray<CQVWallData> walls;
                EXPECT_EQ(admin.GetBSCodeCWallDataAryChecked(type, walls, true, CQVCrXs()), 1);
                for (int i = 0; i < walls.GetSize(); ++i)
                    all.emplace_back(std::string(category->Name), walls[i]);
            }
        return all;
    }
};

// Pixels that differ from white.
int InkPixels(const SectionImage& image)
{
    int ink = 0;
    for (int y = 0; y < image.Height; ++y)
    {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(image.Pixels.data() + y * image.Stride);
        for (int x = 0; x < image.Width; ++x)
            if ((row[x] & 0xffffffu) != 0xffffffu)
                ++ink;
    }
    return ink;
}
} // namespace

TEST_F(StarterDrawingTest, EveryStarterConstructionDrawsWithKnownHatchesAndNoOverlap)
{
    const auto walls = AllWalls();
    ASSERT_EQ(walls.size(), 22u);
    const std::filesystem::path dir = ENVCAT_DRAWINGS_DIR;
    std::filesystem::create_directories(dir);
    std::set<Hatch> seen;
    for (const auto& [category, wall] : walls)
    {
        SCOPED_TRACE(std::string(wall.Name));
        const SectionInput in = SectionFromWall(wall);
        ASSERT_EQ(in.Layers.size(), static_cast<std::size_t>(wall.GetTimbering().GetSize()));
        for (const auto& layer : in.Layers)
        {
            EXPECT_FALSE(layer.MaterialType.empty()) << layer.Material;
            EXPECT_NE(HatchForMaterial(layer.MaterialType, layer.Material), Hatch::Plain)
                << layer.Material;
            seen.insert(HatchForMaterial(layer.MaterialType, layer.Material));
        }
        // Roofs and floors lie flat: drawn as horizontal sections, outside on top.
        EXPECT_EQ(in.Horizontal, category == "屋面" || category == "楼板") << category;
        EXPECT_DOUBLE_EQ(in.InsideC, 18.0);
        EXPECT_DOUBLE_EQ(in.OutsideC, -10.0);

        // Full size and the size of the browser's picture control.
        for (const double width : {800.0, 190.0})
        {
            const SectionLayout layout = LayoutSection(in, width, width * 0.62);
            EXPECT_TRUE(layout.ProfileValid);
            const auto texts = layout.AllTexts();
            for (std::size_t i = 0; i < texts.size(); ++i)
            {
                EXPECT_GE(texts[i]->Bounds.X, 0.0) << width << ": " << texts[i]->Text;
                EXPECT_LE(texts[i]->Bounds.Right(), layout.Width + 0.5)
                    << width << ": " << texts[i]->Text;
                for (std::size_t j = i + 1; j < texts.size(); ++j)
                    EXPECT_FALSE(texts[i]->Bounds.Overlaps(texts[j]->Bounds))
                        << width << ": '" << texts[i]->Text << "' and '" << texts[j]->Text << "'";
            }
        }

        const SectionImage image = RenderImage(in, 800, 500);
        ASSERT_GT(image.Width, 0);
        EXPECT_GT(InkPixels(image), image.Width * image.Height / 20);

        std::string error;
        const std::string file =
            (dir / (category + "-" + std::to_string(wall.BSCId) + ".png")).string();
        EXPECT_TRUE(WriteSection(in, file, SectionFormat::Png, 800, error)) << error;
        EXPECT_GT(std::filesystem::file_size(file), 5000u);
    }
    // Walls, roofs and windows of the starter catalog bring at least these hatches.
    for (Hatch h :
         {Hatch::Concrete, Hatch::Masonry, Hatch::Mortar, Hatch::Insulation, Hatch::AirGlass})
        EXPECT_EQ(seen.count(h), 1u) << HatchName(h);
}

TEST_F(StarterDrawingTest, DesignTemperaturesComeFromTheSettings)
{
    auto* settings = CQVDBGlobalSetting::GetGlobalSetting();
    ASSERT_TRUE(settings->WriteSysIni("Drawing", "InsideTemperature", "20"));
    ASSERT_TRUE(settings->WriteSysIni("Drawing", "OutsideTemperature", "-25.5"));
    EXPECT_DOUBLE_EQ(GetDesignInsideC(), 20.0);
    EXPECT_DOUBLE_EQ(GetDesignOutsideC(), -25.5);
    ASSERT_TRUE(settings->WriteSysIni("Drawing", "OutsideTemperature", "cold"));
    EXPECT_DOUBLE_EQ(GetDesignOutsideC(), -10.0);
}

TEST_F(StarterDrawingTest, PdfAndSvgFilesAreWritten)
{
    const auto walls = AllWalls();
    ASSERT_FALSE(walls.empty());
    const SectionInput in = SectionFromWall(walls.front().second);
    std::string error;
    const std::string pdf = Temp().Path() + "/a.pdf", svg = Temp().Path() + "/a.svg";
    ASSERT_TRUE(WriteSection(in, pdf, SectionFormat::Pdf, 600, error)) << error;
    ASSERT_TRUE(WriteSection(in, svg, SectionFormat::Svg, 600, error)) << error;
    char head[5] = {};
    FILE* f = std::fopen(pdf.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fread(head, 1, 4, f), 4u);
    std::fclose(f);
    EXPECT_STREQ(head, "%PDF");
    EXPECT_FALSE(
        WriteSection(in, Temp().Path() + "/no/such/dir/a.png", SectionFormat::Png, 600, error));
    EXPECT_NE(error.find("no/such/dir/a.png: No such file or directory"), std::string::npos)
        << error;
    EXPECT_FALSE(WriteSection(in, svg, SectionFormat::Svg, 5, error));
}
