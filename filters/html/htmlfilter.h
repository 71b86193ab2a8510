// VQHTMLFilter: the save filter that writes the recorded pages as HTML, one document for all
// pages or one per page with a navigation bar, and the pictures as files beside them.
#pragma once

#include "kolvex/filters/filter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vq {

class TGraphic;
struct TVQHTMLFontClass;
class TVQHTMLPageWriter;

// dsCSS2: one file, pages separated by page breaks; dsOldStyle: one file per page with links to
// the others.
enum TVQHTMLDocumentStyle { dsCSS2, dsOldStyle };

// Asked for every picture: AFileName is the proposed file (folder included) and ASaved true. A
// handler that answers true has saved the picture under AFileName (which it may change); false
// leaves the picture out.
using TVQHTMLSaveGraphicEvent = std::function<void(TComponent& Sender, const TGraphic& AGraphic,
                                                   std::string& AFileName, bool& ASaved)>;

class TVQHTMLFilter : public TVQCustomSaveFilter {
public:
    explicit TVQHTMLFilter(TComponent* AOwner = nullptr);
    ~TVQHTMLFilter() override;
    std::string ClassName() const override { return "TVQHTMLFilter"; }

    TVQHTMLDocumentStyle GetDocumentStyle() const { return FDocumentStyle; }
    void SetDocumentStyle(TVQHTMLDocumentStyle AValue) { FDocumentStyle = AValue; }
    TVQHTMLSaveGraphicEvent OnSaveGraphic;

    // The file of page AIndex (from 0): FileName for 0, else FileName with the number before
    // its extension (report.htm, report1.htm, report2.htm, ...).
    std::string FileNameByIndex(int AIndex) const;
    // The style-sheet class of a text style; equal styles (the name's letter case ignored)
    // share one. The list grows over the filter's life.
    int AddFont(const TVQHTMLFontClass& AClass);
    // The file a picture is saved as, without folder, or empty when it is not saved (the next
    // FileName-img<N>.png, or .jpg for a JPEG picture, unless OnSaveGraphic decides). Only
    // while an export runs (EInvalidOperation otherwise): its files are put in place with it.
    std::string DoSaveGraphic(const TGraphic& AGraphic);

protected:
    void InternalBeginDoc() override;
    void InternalEndDoc() override;
    void InternalNewPage() override;
    void InternalDrawPage(TVQGraphicSurface& APage) override;
    void InternalAbortDoc() noexcept override;
    void InternalCommitDoc() override;

private:
    class TWorkingFile;
    class TOutputs;
    void WritePageHeader(std::string& AOut) const;
    void WritePageFooter(std::string& AOut) const;
    void WritePageTools(std::string& AOut, int APage, int32_t AWidth) const;
    void Link(std::string& AOut, int APage, const std::string& AText) const;

    TVQHTMLDocumentStyle FDocumentStyle = dsCSS2;
    int FFileCount = 0;
    int FGraphIndex = 0;
    std::vector<TVQHTMLFontClass> FFontList;
    std::vector<std::string> FFontKeys; // name (lower case), size, colour, style of each class
    std::unique_ptr<TVQHTMLPageWriter> FWriter;
    std::unique_ptr<TWorkingFile> FWorking;
    std::unique_ptr<TOutputs> FOutputs;
    std::string FTitle;
};

} // namespace vq
