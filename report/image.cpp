// The picture controls: sizes from the picture, recording onto the parent surface, designer
// painting, and the data image's loading from the current record.
#include "kolvex/report/image.h"

#include "kolvex/metafile/metarecords.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/field.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/geometry.h"
#include "kolvex/utils/log.h"

namespace vq {

TVQCustomImage::TVQCustomImage(TComponent* owner)
    : TVQCustomControl(owner), FPicture(std::make_unique<TPicture>()) {
    // AutoSize may act on both directions; whether it acts at all is decided by FAutoSize.
    FAutoSizeDir = {asWidthDir, asHeightDir};
    SetBounds(GetLeft(), GetTop(), 105, 105);
}

// Defined here because the header only declares TPicture, and unique_ptr needs the complete type
// to delete it.
TVQCustomImage::~TVQCustomImage() = default;

void TVQCustomImage::SetPicture(const TPicture& value) {
    // The picture gets a clone, so later changes to the source's graphic do not show here. A
    // source without a graphic empties the picture.
    if (&value != FPicture.get())
        FPicture->SetGraphic(value.GetGraphic() ? value.GetGraphic()->Clone() : nullptr);
    PictureChanged();
}

void TVQCustomImage::PictureChanged() {
    // An emptied picture keeps the old bounds, so the control does not collapse to nothing. With
    // AutoSize a 200 by 80 picture at left 10, top 5 gives the bounds 10, 5, 200, 80.
    if (FAutoSize && FPicture->GetWidth() > 0 && FPicture->GetHeight() > 0)
        SetBounds(GetLeft(), GetTop(), FPicture->GetWidth(), FPicture->GetHeight());
    Invalidate();
}

void TVQCustomImage::SetStretch(bool value) {
    if (value == FStretch) return;
    FStretch = value;
    // Writes the field directly, so one change causes one repaint. Switching Stretch off does not
    // bring Scaled back: with both off the picture is drawn in its own size and cut.
    if (value) FScaled = false;
    Invalidate();
}

void TVQCustomImage::SetCenter(bool value) {
    if (value == FCenter) return;
    FCenter = value;
    Invalidate();
}

void TVQCustomImage::SetScaled(bool value) {
    if (value == FScaled) return;
    FScaled = value;
    if (value) FStretch = false;
    Invalidate();
}

void TVQCustomImage::CalcSize(int32_t& width, int32_t& height) {
    TVQCustomControl::CalcSize(width, height);
    // With AutoSize the size worked out by the base class is replaced, not enlarged.
    if (!FAutoSize) return;
    width = FPicture->GetWidth();
    height = FPicture->GetHeight();
    AddDrawnBorders(GetBorders(), width, height);
}

// The base class prints first, also when there is no picture to record. Scaled is tested before
// Stretch, in the same order as in Paint, so the designer and the print choose the same mode.
void TVQCustomImage::InternalPrint() {
    TVQCustomControl::InternalPrint();
    const TGraphic* graphic = FPicture->GetGraphic();
    if (!graphic || graphic->Empty()) return;
    TRect r;
    CalcPrintClientRect(r);
    TVQGraphicSurface& surface = *RequestParentSurface();
    surface.SetGeneratorId(reinterpret_cast<intptr_t>(this));
    NewGroupId();
    if (FScaled)
        surface.ScaleDraw(r, graphic, FCenter);
    else if (FStretch)
        surface.StretchDraw(r, graphic, false);
    else
        surface.ClipDraw(r, graphic, FCenter);
}

void TVQCustomImage::Paint(TCanvas& canvas) {
    TVQCustomControl::Paint(canvas);
    const TGraphic* graphic = FPicture->GetGraphic();
    if (graphic && !graphic->Empty()) {
        const TRect r = GetClientRect();
        const TRect natural = Rect(0, 0, graphic->GetWidth(), graphic->GetHeight());
        if (FScaled) {
            canvas.StretchDraw(ScaleRect(natural, r, FCenter), *graphic);
        } else if (FStretch) {
            canvas.StretchDraw(r, *graphic);
        } else {
            TPoint at = Point(r.Left, r.Top);
            if (FCenter) {
                // natural starts at 0, so its Right and Bottom are the picture's width and height.
                // In a client area 100 wide a picture of 60 moves right by 20, while one of 140
                // moves left by 20 and loses 20 on each side to the clip.
                at.X += (RectWidth(r) - natural.Right) / 2;
                at.Y += (RectHeight(r) - natural.Bottom) / 2;
            }
            canvas.IntersectClipRect(r);
            canvas.Draw(at.X, at.Y, *graphic);
            // The clip has to go before DrawBounds below, which is not meant for the client
            // rectangle alone.
            canvas.ResetClip();
        }
    }
    const TVQReportFacts* report = FindReportFacts();
    // A control that finds no report facts shows its bounds too.
    if (!report || report->GetShowDesigners()) DrawBounds(canvas);
}

// ---- TVQCustomDBImage ----

TVQCustomDBImage::TVQCustomDBImage(TComponent* owner) : TVQCustomImage(owner) {}

TVQCustomDBImage::~TVQCustomDBImage() = default;

// The name is stored before loading, so it stays set even when the load ends in an error for a
// missing field.
void TVQCustomDBImage::SetDataField(const std::string& value) {
    if (value == FDataField) return;
    FDataField = value;
    LoadPicture();
    AdjustBounds();
}

void TVQCustomDBImage::SetDataSource(TDataSource* value) {
    if (value == FDataSource) return;
    // The removal notice moves from the old source to the new one; Notification relies on it to
    // drop the pointer in time.
    if (FDataSource) RemoveFreeNotification(FDataSource);
    FDataSource = value;
    if (value) FreeNotification(value);
    LoadPicture();
}

void TVQCustomDBImage::LoadPicture() {
    // Emptied first, so no early return can leave the picture of an earlier record on show.
    FPicture->SetGraphic(nullptr);
    TDataSet* dataSet = FDataSource ? FDataSource->GetDataSet() : nullptr;
    // Only an open data set has the fields to look for.
    if (!dataSet || FDataField.empty() || !dataSet->GetActive()) return PictureChanged();
    // Looked up before the end-of-data test, so a wrong field name is reported even when there are
    // no records.
    TField* field = RequireDataField(*this, dataSet, FDataField);
    if (dataSet->Eof() || field->IsNull()) return PictureChanged();
    const std::string bytes =
        field->IsBlob() ? static_cast<TBlobField*>(field)->GetAsBytes() : field->GetAsString();
    try {
        TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        // Only EInvalidGraphic is caught; other errors go on to the caller.
        FPicture->LoadFromStream(stream);
    } catch (const EInvalidGraphic& e) {
        // One bad picture should not end the whole report.
        FPicture->SetGraphic(nullptr);
        Log(GetName() + ".DataField \"" + FDataField + "\", record " +
            std::to_string(dataSet->GetRecNo()) + ": " + e.what());
    }
    PictureChanged();
}

void TVQCustomDBImage::InternalPrint() {
    // Comes first because loading may change the bounds under AutoSize, and the base class records
    // with the bounds it finds.
    LoadPicture();
    TVQCustomImage::InternalPrint();
}

void TVQCustomDBImage::Notification(TComponent* component, TOperation operation) {
    TVQCustomImage::Notification(component, operation);
    if (operation == opRemove && component == FDataSource) {
        // Cleared before the reload, so LoadPicture takes its path without a source and does not
        // touch the one being removed.
        FDataSource = nullptr;
        LoadPicture();
    }
}

} // namespace vq
