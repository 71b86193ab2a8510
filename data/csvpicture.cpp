// Picture cells of CSV files: base64 data or a file kept beside the CSV file.
#include "kolvex/data/csvpicture_p.h"

#include "kolvex/platform/exception.h"
#include "kolvex/platform/filecheck.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <filesystem>

namespace vq::data {

namespace {

// Turns the text of one picture cell into the picture's bytes. The cell is tried as base64 first,
// and when that fails it is taken as a file name, resolved against the CSV's folder and read
// whole. Errors of the second path are raised, while a failed decoding is no error but the sign to
// go on.
bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// Decodes strict base64, or answers false.
bool DecodeBase64(std::string_view cell, std::string& bytes) {
    std::string compact;
    size_t padding = 0;
    for (char c : cell) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        // Padding is kept in compact as well as counted, because the length test below needs it:
        // "QUI=" has 4 characters, one of them padding, and decodes to "AB".
        if (c == '=') {
            ++padding;
        } else if (!IsBase64Char(c) || padding > 0) {
            return false;
        }
        compact += c;
    }
    if (compact.empty() || compact.size() % 4 != 0 || padding > 2) return false;
    const auto decoded =
        QByteArray::fromBase64Encoding(QByteArray(compact.data(), qsizetype(compact.size())),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return false;
    bytes.assign(decoded.decoded.constData(), static_cast<size_t>(decoded.decoded.size()));
    return true;
}

} // namespace

std::string CsvPictureBytes(std::string_view cell, const std::string& folder) {
    std::string bytes;
    // A name such as "logo.png" gets past this line because the dot is no base64 character.
    if (DecodeBase64(cell, bytes)) return bytes;
    namespace fs = std::filesystem;
    const fs::path name{std::string(cell)};
    std::error_code ec;
    const fs::path base =
        fs::weakly_canonical(folder.empty() ? fs::current_path() : fs::path(folder), ec);
    const fs::path full = fs::weakly_canonical(base / name, ec);
    // Compares whole path components, so /data/csv2 does not count as inside /data/csv. The first
    // iterator must reach the end of base, and something must remain of full, or the name means
    // the folder itself.
    const auto [end, rest] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    if (name.is_absolute() || ec || end != base.end() || rest == full.end())
        throw EDatabaseError("picture file \"" + std::string(cell) +
                             "\" is not inside the folder of the CSV file");
    const std::string path = full.string();
    CheckFileToRead(path, kMaxPictureFileBytes, "a picture file");
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError("Cannot open file \"" + path +
                             "\": " + file.errorString().toStdString());
    const QByteArray data = file.readAll();
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

} // namespace vq::data
