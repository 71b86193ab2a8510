// Every example definition round-trips: prepared once as loaded and once after saving and
// loading its definition again, it gives the same prepared pages (group ids aside).
#include "support/run.h"
#include "support/scratch_dir.h"

#include "kolvex/definitions/definition.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/platform/dataset.h"
#include "kolvex/platform/dialogs.h"
#include "kolvex/report/report.h"
#include "kolvex/utils/consts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

namespace vq::test {
namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The pages of a prepared-report file as kolvex dump shows them, every object's group id
// masked: the ids come from one counter of the process, so a second preparation numbers on.
std::string Pages(const std::string& rpf) {
    const TRun run = RunKolvex({"dump", rpf});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_GT(run.Out.size(), 1000u);
    static const std::regex groupId("\"groupId\":[0-9]+");
    return std::regex_replace(run.Out, groupId, "\"groupId\":0");
}

// Loads a definition into form, opens its data sets in file order (masters come first in the
// examples), prepares the first report no other chains to and saves its pages as rpf.
void PrepareInto(const std::string& definition, TComponent& form, const std::string& rpf) {
    const auto components = LoadReportDefinition(definition, form);
    TVQCustomReport* report = nullptr;
    for (TComponent* c : components) {
        if (auto* d = dynamic_cast<TDataSet*>(c)) d->Open();
        if (auto* r = dynamic_cast<TVQCustomReport*>(c); r && !report && !r->GetPriorReport())
            report = r;
    }
    ASSERT_NE(report, nullptr) << definition;
    ASSERT_TRUE(report->Prepare()) << definition;
    report->Master().GetPages().SaveToFile(rpf);
}

TEST(Examples, EachRoundTripsThroughSaveAndLoadWithTheSamePreparedPages) {
    SetVersion(VQVersionMajor, VQVersionMinor, std::string(VQVersionRelease));
    auto messages = std::make_unique<TRecordingMessageService>();
    TRecordingMessageService& seen = *messages;
    auto saved = SetMessageService(std::move(messages));
    const std::filesystem::path examples = std::filesystem::path(KOLVEX_BINARY_DIR) / "examples";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        ++count;
        ScratchDir dir;
        TComponent first;
        PrepareInto(entry.path().string(), first, dir.File("first.rpf"));
        // The definition saved in another folder keeps finding its database.
        SaveReportDefinition(first, dir.File("saved.json"));
        TComponent second;
        PrepareInto(dir.File("saved.json"), second, dir.File("second.rpf"));
        // The prepared date is printed as a day: the same for both runs but at midnight.
        EXPECT_EQ(Pages(dir.File("second.rpf")), Pages(dir.File("first.rpf")));
        // Saving the loaded definition again gives the same text.
        SaveReportDefinition(second, dir.File("again.json"));
        EXPECT_EQ(ReadBytes(dir.File("again.json")), ReadBytes(dir.File("saved.json")));
    }
    EXPECT_EQ(count, 11);
    EXPECT_TRUE(seen.Messages().empty()) << seen.Messages().front().Text;
    SetMessageService(std::move(saved));
}

} // namespace
} // namespace vq::test
