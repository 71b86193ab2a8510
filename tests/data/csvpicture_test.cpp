// Picture columns of CSV files: base64 cells, files beside the CSV file, and names that would
// lead out of its folder.
#include "kolvex/data/memorydataset.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/field.h"

#include "../support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vq::test {
namespace {

// Puts each cell into a one-row CSV file with a photo:graphic column and checks what the data set
// makes of it: decoded base64, the bytes of the named file, null, or an error. The folder tree is
// built once for all cases, and only shop/items.csv is rewritten. secret.png lies one level above
// shop, so a cell can reach it only by climbing out, by an absolute path or through the link.
TEST(CsvPictures, CellsHoldBase64OrANameInTheCsvFolder) {
    ScratchDir dir;
    std::filesystem::create_directories(dir.File("shop/pics"));
    ScratchDir::Write(dir.File("shop/logo.png"), "LOGO-BYTES");
    ScratchDir::Write(dir.File("shop/pics/p1.jpg"), "P1");
    ScratchDir::Write(dir.File("secret.png"), "SECRET");
    // The link's own name lies inside shop, so a check of the path text alone would accept it. Its
    // case passes only if the link is followed before the folders are compared.
    std::filesystem::create_symlink(dir.File("secret.png"), dir.File("shop/link.png"));
    struct Case {
        const char* Name;
        std::string Cell;
        std::string Bytes; // expected content, or
        std::string Error; // a part of the expected message
    };
    const Case cases[] = {
        {"base64", "SGVsbG8=", "Hello", ""},
        {"base64 with padding and line breaks", "\"SGVs\nbG8h\"", "Hello!", ""},
        {"a file beside the CSV", "logo.png", "LOGO-BYTES", ""},
        {"a file in a subfolder", "pics/p1.jpg", "P1", ""},
        {"a subfolder and back", "pics/../logo.png", "LOGO-BYTES", ""},
        {"empty is null", "", "", ""},
        {"up and out", "../secret.png", "", "is not inside the folder of the CSV file"},
        {"absolute", dir.File("secret.png"), "", "is not inside the folder of the CSV file"},
        {"a link pointing out", "link.png", "", "is not inside the folder of the CSV file"},
        {"missing file", "none.png", "", "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string csv = dir.File("shop/items.csv");
        ScratchDir::Write(csv, "id,photo:graphic\r\n1," + c.Cell + "\r\n");
        TVQMemoryDataSet data;
        if (!c.Error.empty()) {
            try {
                // The error has to come from loading already, not from Open or the first read of
                // the field.
                data.LoadFromCSVFile(csv);
                ADD_FAILURE() << "no error";
            } catch (const EDatabaseError& e) {
                EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("items.csv:2"), std::string::npos) << e.what();
            }
            continue;
        }
        data.LoadFromCSVFile(csv);
        data.Open();
        TField& photo = *data.FindField("photo");
        EXPECT_EQ(photo.GetDataType(), ftGraphic);
        EXPECT_EQ(photo.IsNull(), c.Cell.empty());
        EXPECT_EQ(static_cast<TBlobField&>(photo).GetAsBytes(), c.Bytes);
    }
}

} // namespace
} // namespace vq::test
