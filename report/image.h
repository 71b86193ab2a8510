// Picture controls: an image holding a picture of its own, and a data image whose picture is
// read from a field of the current record, both recorded scaled, stretched or cut to the
// control's client rectangle.
#pragma once

#include "kolvex/report/control.h"

#include <memory>
#include <string>

namespace vq {

class TPicture;

class TVQCustomImage : public TVQCustomControl {
public:
    explicit TVQCustomImage(TComponent* owner = nullptr);
    ~TVQCustomImage() override;
    std::string ClassName() const override { return "TVQCustomImage"; }

    TPicture& GetPicture() const { return *FPicture; }
    // Copies the picture (the same object only re-applies the bounds).
    void SetPicture(const TPicture& value);
    bool GetStretch() const { return FStretch; }
    // Stretch and Scaled exclude each other: switching one on switches the other off.
    void SetStretch(bool value);
    bool GetCenter() const { return FCenter; }
    void SetCenter(bool value);
    bool GetScaled() const { return FScaled; }
    void SetScaled(bool value);

    // With AutoSize: the picture's size plus the width and one pixel for every drawn border.
    void CalcSize(int32_t& width, int32_t& height) override;
    void InternalPrint() override;
    void Paint(TCanvas& canvas) override;

protected:
    // With AutoSize and a picture of positive size the bounds become the picture's size.
    void PictureChanged();

    std::unique_ptr<TPicture> FPicture;
    bool FStretch = false;
    bool FCenter = false;
    bool FScaled = false;
};

class TVQImage : public TVQCustomImage {
public:
    using TVQCustomImage::TVQCustomImage;
    std::string ClassName() const override { return "TVQImage"; }
};

// The picture comes from DataField of the data source's current record, loaded again at every
// print and whenever the binding changes. Bytes the platform cannot read give an empty picture
// and a log line naming the record; a field the data set does not have is an error.
class TVQCustomDBImage : public TVQCustomImage {
public:
    explicit TVQCustomDBImage(TComponent* owner = nullptr);
    ~TVQCustomDBImage() override;
    std::string ClassName() const override { return "TVQCustomDBImage"; }

    const std::string& GetDataField() const { return FDataField; }
    void SetDataField(const std::string& value);
    TDataSource* GetDataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* value);
    // Empties the picture, then reads it from the field when the data set is active and not
    // at its end; none without a data source, data set or field name.
    void LoadPicture();

    void InternalPrint() override;
    TDataSource* GetBoundDataSource() const override { return FDataSource; }
    void Notification(TComponent* component, TOperation operation) override;

protected:
    std::string FDataField;
    TDataSource* FDataSource = nullptr;
};

class TVQDBImage : public TVQCustomDBImage {
public:
    using TVQCustomDBImage::TVQCustomDBImage;
    std::string ClassName() const override { return "TVQDBImage"; }
};

// Registers the published image, data image and drawing classes (called by
// RegisterReportClasses).
void RegisterImageControls();

} // namespace vq
