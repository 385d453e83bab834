// The CLI's streamed JSON: the same bytes as nlohmann's dump of the whole document with
// an indent of 2, for the shapes the commands print (nested containers, empty ones,
// texts with escapes), and a failed write ends the stream.

#include "CliCommon.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>

namespace
{
using Json = nlohmann::ordered_json;

// Streams a document: the arrays of objects down to its leaves one value at a time.
void Stream(cli::JsonStream& out, const Json& j, int depth)
{
    if (depth == 0 || !(j.is_object() || j.is_array()))
        return out.Value(j);
    j.is_object() ? out.BeginObject() : out.BeginArray();
    for (const auto& [key, value] : j.items())
    {
        if (j.is_object())
            out.Key(key.c_str());
        Stream(out, value, depth - 1);
    }
    out.End();
}

TEST(JsonStreamTest, GivesTheBytesOfTheWholeDocument)
{
    const Json cases[] = {
        Json::array(),
        Json::object(),
        Json::array({Json::object(), Json::array(), nullptr}),
        Json::parse(R"([{"id": 1, "before": null, "after": {"Name": "砖\n墙\"", "v": 0.1}}])"),
        Json::parse(R"({"categories": [{"id": 1, "name": "外墙", "types": [
            {"constructions": [], "id": 2, "name": "t"},
            {"constructions": [{"id": 3, "layers": 5, "source": {"document": "GB"}}],
             "id": 4, "name": "u"}]}], "material_types": []})"),
    };
    for (const Json& doc : cases)
    {
        for (int depth : {1, 2, 5})
        {
            testing::internal::CaptureStdout();
            cli::JsonStream out;
            Stream(out, doc, depth);
            std::fflush(stdout);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), doc.dump(2) + "\n")
                << "depth " << depth << ": " << doc.dump();
        }
    }
}

TEST(JsonStreamTest, AFailedWriteEndsTheStream)
{
    // In a child process: its standard output is a device that fails every write.
    const auto run = []
    {
        if (!std::freopen("/dev/full", "w", stdout))
            std::_Exit(1);
        std::setvbuf(stdout, nullptr, _IONBF, 0); // every write reaches the device at once
        cli::JsonStream out;
        try
        {
            out.BeginArray();
        }
        catch (const cli::OutputFailed&)
        {
            std::_Exit(3);
        }
        std::_Exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(3), "");
}
} // namespace
