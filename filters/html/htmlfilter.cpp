// The HTML save filter: pages written to a working file while they are drawn (the style sheet
// must list the fonts of all pages), the documents assembled from it at the end; every document
// and picture goes through an atomic writer of its own, put in place only when the whole export
// succeeded.
#include "kolvex/filters/html/htmlfilter.h"

#include "kolvex/filters/html/htmlpage_p.h"
#include "kolvex/filters/html/htmltext.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/atomicfile.h"
#include "kolvex/utils/consts.h"
#include "kolvex/utils/tempfiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cctype>

namespace vq {

namespace {

// The position of a file name's extension (its last "." after the last "/"), or its length.
size_t ExtensionStart(const std::string& AFileName) {
    const size_t slash = AFileName.find_last_of('/');
    // A dot in a folder's name is no extension: in "/out.d/report" the last dot is at 4 and the
    // last slash at 6, so the result is the length, 13, and text inserted there goes to the end of
    // the name.
    const size_t dot = AFileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return AFileName.size();
    return dot;
}

// Links and picture sources carry the bare name, so they resolve beside the document that holds
// them and the export can be moved as a whole.
std::string WithoutFolder(const std::string& AFileName) {
    const size_t slash = AFileName.find_last_of('/');
    return slash == std::string::npos ? AFileName : AFileName.substr(slash + 1);
}

// Pictures keep their JPEG form; everything else goes out as PNG, which every browser shows.
bool IsJPEG(const TGraphic& AGraphic) {
    // A JPEG picture can arrive in two forms: as the JPEG class itself, or as a general image that
    // remembers the format it was read from.
    if (dynamic_cast<const TJPEGImage*>(&AGraphic)) return true;
    const auto* other = dynamic_cast<const TImageGraphic*>(&AGraphic);
    return other != nullptr && other->Format() == "jpeg";
}

void WritePicture(const TGraphic& AGraphic, TStream& AStream) {
    if (IsJPEG(AGraphic)) {
        AGraphic.SaveToStream(AStream);
        return;
    }
    // Encoded in memory first, so a picture that cannot be encoded throws before a byte of it has
    // reached AStream.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(AGraphic.ToImage()))
        throw EInvalidGraphic("Cannot encode the picture: " + writer.errorString().toStdString());
    AStream.WriteBuffer(bytes.constData(), bytes.size());
}

} // namespace

// The pages' markup while they are drawn: a temporary file and where each page starts in it.
class TVQHTMLFilter::TWorkingFile {
public:
    // The name is registered before the file exists. When creating the stream throws, the
    // destructor does not run, because the object was never completed, so the constructor cleans
    // up by itself.
    TWorkingFile() : FName(GetTempFileName()) {
        RegisterTempFile(FName);
        try {
            FStream = std::make_unique<TFileStream>(FName, fmCreate);
        } catch (...) {
            Remove();
            throw;
        }
    }
    ~TWorkingFile() { Remove(); }

    // A page's start is the size so far: pages of 100 and 40 bytes start at 0 and 100 and leave
    // FSize at 140. No end is stored; ReadPage derives it.
    void AddPage(const std::string& AMarkup, int32_t AWidth) {
        FStarts.push_back(FSize);
        FWidths.push_back(AWidth);
        FStream->WriteBuffer(AMarkup.data(), static_cast<int64_t>(AMarkup.size()));
        FSize += static_cast<int64_t>(AMarkup.size());
    }
    int Pages() const { return static_cast<int>(FStarts.size()); }
    int32_t Width(int APage) const { return FWidths[static_cast<size_t>(APage)]; }
    // Appends page APage's markup to AOut.
    void ReadPage(int APage, std::string& AOut) const {
        const auto i = static_cast<size_t>(APage);
        const int64_t start = FStarts[i];
        // A page ends where the next one starts, and the last page ends at FSize.
        const int64_t end = i + 1 < FStarts.size() ? FStarts[i + 1] : FSize;
        const size_t at = AOut.size();
        // AOut grows first and the bytes are read straight into its new tail, so text already in
        // it, such as the page header, stays in front.
        AOut.resize(at + static_cast<size_t>(end - start));
        if (FStream->ReadAt(AOut.data() + at, end - start, start) != end - start)
            throw EReadError("Cannot read the working file \"" + FName + "\"");
    }

private:
    void Remove() {
        // Closed before it is deleted, as some systems refuse to delete an open file. The name
        // stays registered until the deletion has been tried.
        FStream.reset();
        DeleteFile(FName);
        UnregisterTempFile(FName);
    }
    std::string FName;
    std::unique_ptr<TFileStream> FStream;
    std::vector<int64_t> FStarts;
    std::vector<int32_t> FWidths;
    int64_t FSize = 0;
};

// Every file of the export, each in its own atomic writer until the export succeeded.
class TVQHTMLFilter::TOutputs {
public:
    // Each file is closed once written (Close), so the export holds no handle per file.
    TAtomicFileWriter& NewPicture(const std::string& AFileName) {
        // Held by pointer, so the returned reference stays valid when the vector grows.
        FPictures.push_back(std::make_unique<TAtomicFileWriter>(AFileName));
        return *FPictures.back();
    }
    TAtomicFileWriter& NewDocument(const std::string& AFileName) {
        FDocuments.push_back(std::make_unique<TAtomicFileWriter>(AFileName));
        return *FDocuments.back();
    }
    // Pictures first and the first document last, so that the file a reader opens appears
    // only when everything it links to is there.
    void Commit() {
        for (auto& writer : FPictures)
            writer->Commit();
        for (auto it = FDocuments.rbegin(); it != FDocuments.rend(); ++it)
            (*it)->Commit();
    }
    void Discard() noexcept {
        for (auto& writer : FPictures)
            writer->Discard();
        for (auto& writer : FDocuments)
            writer->Discard();
    }

private:
    std::vector<std::unique_ptr<TAtomicFileWriter>> FPictures;
    // In page order, the main document first; Commit walks it backwards and relies on that.
    std::vector<std::unique_ptr<TAtomicFileWriter>> FDocuments;
};

TVQHTMLFilter::TVQHTMLFilter(TComponent* AOwner) : TVQCustomSaveFilter(AOwner) {
    SetDisplayName(LocaleStrings.LS_WebPageStr);
    SetDefaultExt(".htm");
}

// Defined here because the classes behind the unique_ptr members are incomplete in the header, and
// deleting them needs their full definition.
TVQHTMLFilter::~TVQHTMLFilter() = default;

std::string TVQHTMLFilter::FileNameByIndex(int AIndex) const {
    const std::string& name = GetFileName();
    if (AIndex == 0) return name;
    // "/out/report.htm" gives "/out/report2.htm" for index 2; a name without extension gets the
    // number at its end.
    const size_t ext = ExtensionStart(name);
    return name.substr(0, ext) + std::to_string(AIndex) + name.substr(ext);
}

// The result is an index into FFontList and also the number in the class name that
// AppendHTMLStyleRules writes, so entries must never be removed or reordered while markup refers
// to them. FFontKeys runs parallel to FFontList. The spelling of the name that came first is the
// one kept.
int TVQHTMLFilter::AddFont(const TVQHTMLFontClass& AClass) {
    std::string key = AClass.Name;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The separators keep neighbouring numbers apart: size 1 with 12 must not read like 11 with 2.
    // The line height is part of the key, so one font with two line heights gets two classes.
    key += '|' + std::to_string(AClass.Size) + '|' + ColorToHex(AClass.Color) + '|' +
           std::to_string(AClass.Style) + '|' + std::to_string(AClass.LineHeight);
    const auto it = std::find(FFontKeys.begin(), FFontKeys.end(), key);
    if (it != FFontKeys.end()) return static_cast<int>(it - FFontKeys.begin());
    FFontKeys.push_back(std::move(key));
    FFontList.push_back(AClass);
    return static_cast<int>(FFontList.size() - 1);
}

std::string TVQHTMLFilter::DoSaveGraphic(const TGraphic& AGraphic) {
    // Counted before the handler is asked, so a refused picture still uses up its number. The
    // first picture of report.htm is proposed as report-img1, in both document styles.
    ++FGraphIndex;
    const std::string main = FileNameByIndex(0);
    std::string fileName = main.substr(0, ExtensionStart(main)) + "-img" +
                           std::to_string(FGraphIndex) + (IsJPEG(AGraphic) ? ".jpg" : ".png");
    if (OnSaveGraphic) {
        // A picture saved by the handler never enters FOutputs, so neither Commit nor Discard
        // touches its file.
        bool saved = true;
        OnSaveGraphic(*this, AGraphic, fileName, saved);
        return saved ? WithoutFolder(fileName) : std::string();
    }
    // Pictures are put in place with the documents, so only a running export saves them.
    if (!FOutputs) throw EInvalidOperation("No HTML export is running.");
    TAtomicFileWriter& file = FOutputs->NewPicture(fileName);
    WritePicture(AGraphic, file.Stream());
    file.Close();
    return WithoutFolder(fileName);
}

void TVQHTMLFilter::InternalBeginDoc() {
    // The counters restart with each run, while FFontList keeps its classes, and their numbers,
    // from earlier runs.
    FFileCount = 0;
    FGraphIndex = 0;
    FOutputs = std::make_unique<TOutputs>();
    FWorking = std::make_unique<TWorkingFile>();
    const TVQGraphicStorage* store = GetPages();
    FTitle = store ? HTMLRecordedText(store->GetTitle()) : std::string();
    // The callbacks capture this; the filter owns the writer and drops it on commit or abort.
    // Write calls them in the middle of a page, which is how fonts and pictures are collected
    // while drawing.
    FWriter = std::make_unique<TVQHTMLPageWriter>();
    FWriter->FontClass = [this](const TVQHTMLFontClass& AClass) { return AddFont(AClass); };
    FWriter->SavePicture = [this](const TGraphic& AGraphic) { return DoSaveGraphic(AGraphic); };
}

void TVQHTMLFilter::InternalNewPage() {}

void TVQHTMLFilter::InternalDrawPage(TVQGraphicSurface& APage) {
    std::string markup;
    FWriter->Write(APage, markup);
    // The width is kept beside the markup because the navigation bar is written at the end, when
    // the surface is no longer at hand.
    FWorking->AddPage(markup, APage.GetWidth());
    ++FFileCount;
}

void TVQHTMLFilter::InternalEndDoc() {
    // The working file goes whatever happens here.
    const std::unique_ptr<TWorkingFile> working = std::move(FWorking);
    const int pages = working->Pages();
    std::string out;
    // Empties the buffer after each write, so it holds about one page at a time however long the
    // report is.
    auto flush = [&](TAtomicFileWriter& AFile) {
        AFile.Stream().WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
        out.clear();
    };
    // A run without pages comes here in either style, since the loop below would then create no
    // file at all; the result is a document with an empty body.
    if (FDocumentStyle == dsCSS2 || pages == 0) {
        TAtomicFileWriter& file = FOutputs->NewDocument(FileNameByIndex(0));
        WritePageHeader(out);
        for (int i = 0; i < pages; ++i) {
            // The header is still in the buffer for the first page and goes out with it.
            working->ReadPage(i, out);
            WritePageTools(out, i, working->Width(i));
            flush(file);
        }
        WritePageFooter(out);
        flush(file);
        file.Close();
        return;
    }
    // Each document is complete by itself and repeats the whole style sheet, so the class numbers
    // in the markup hold in all of them.
    for (int i = 0; i < pages; ++i) {
        TAtomicFileWriter& file = FOutputs->NewDocument(FileNameByIndex(i));
        WritePageHeader(out);
        working->ReadPage(i, out);
        WritePageTools(out, i, working->Width(i));
        WritePageFooter(out);
        flush(file);
        file.Close();
    }
}

// Members may already be empty here: InternalEndDoc takes FWorking, and InternalCommitDoc takes
// FOutputs. Resetting an empty pointer does nothing.
void TVQHTMLFilter::InternalAbortDoc() noexcept {
    if (FOutputs) FOutputs->Discard();
    FOutputs.reset();
    FWorking.reset();
    FWriter.reset();
    TVQCustomSaveFilter::InternalAbortDoc();
}

void TVQHTMLFilter::InternalCommitDoc() {
    // The parent goes first: if it throws, FOutputs is still in place for InternalAbortDoc to
    // discard.
    TVQCustomSaveFilter::InternalCommitDoc();
    const std::unique_ptr<TOutputs> outputs = std::move(FOutputs);
    FWriter.reset();
    if (outputs) outputs->Commit();
}

void TVQHTMLFilter::WritePageHeader(std::string& AOut) const {
    AOut += "<!DOCTYPE html>\r\n<html>\r\n\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
            "<meta name=\"GENERATOR\" content=\"KolvexReport (Open Source) ";
    AOut += VQVersionText();
    AOut += "\">\r\n";
    if (!FTitle.empty()) {
        AOut += "<title>";
        AppendEncodeISO(AOut, FTitle);
        AOut += "</title>\r\n";
    }
    AOut += "<style>\r\n";
    AOut += "@media print\r\n{\r\n.nonprintable {display:none;}\r\n}\r\n";
    // Needs the fonts of all pages, so the header can be written only after the last page was
    // drawn.
    AppendHTMLStyleRules(AOut, FFontList);
    AOut += "</style>\r\n</head>\r\n\r\n<body>\r\n\r\n";
}

void TVQHTMLFilter::WritePageFooter(std::string& AOut) const {
    AOut += "</body>\r\n\r\n</html>\r\n";
}

void TVQHTMLFilter::Link(std::string& AOut, int APage, const std::string& AText) const {
    AOut += "<a href=\"";
    // The name is made a URL first and then escaped for the attribute; the other way round the
    // escapes themselves would be URL-encoded.
    AOut += HTMLAttributeText(HTMLFileURL(WithoutFolder(FileNameByIndex(APage))));
    AOut += "\">";
    AppendEncodeISO(AOut, AText);
    AOut += "</a>\r\n";
}

void TVQHTMLFilter::WritePageTools(std::string& AOut, int APage, int32_t AWidth) const {
    const int pages = FFileCount;
    if (FDocumentStyle == dsCSS2) {
        // No break after the last page, which would print an empty sheet.
        if (APage + 1 < pages)
            AOut += "<div style=\"position:relative; page-break-after:always\"><br></div>\r\n";
        return;
    }
    AOut += "<div class=\"nonprintable\" style=\"width:" + std::to_string(AWidth) +
            "px; height:20px\">\r\n<table style=\"width:100%; height:100%\">\r\n<tr>\r\n"
            "<td style=\"text-align:center\">\r\n";
    if (APage > 0) {
        Link(AOut, 0, "|<");
        Link(AOut, APage - 1, "<");
    }
    // A window of at most 20 page numbers around this page.
    constexpr int kWindow = 20;
    // With 50 pages, page index 30 gives first = min(20, 30) = 20 and last = 40, shown as 21 to
    // 40. Index 45 is held at 30, shown as 31 to 50. With 5 pages the minimum is negative, so
    // first becomes 0 and last 5.
    const int first = std::max(0, std::min(APage - kWindow / 2, pages - kWindow));
    const int last = std::min(pages, first + kWindow);
    for (int i = first; i < last; ++i)
        if (i == APage)
            AOut += std::to_string(i + 1) + "\r\n";
        else
            Link(AOut, i, std::to_string(i + 1));
    if (APage + 1 < pages) {
        Link(AOut, APage + 1, ">");
        Link(AOut, pages - 1, ">|");
    }
    AOut += "</td>\r\n</tr>\r\n</table>\r\n</div>\r\n";
}

} // namespace vq
