// The README's example as a host would build it against the installed package: record a page,
// keep it in a page store, save the prepared report and read it back.
#include <kolvex/metafile/storage.h>
#include <kolvex/metafile/surface.h>

#include <cstdio>
#include <iostream>
#include <memory>

int main(int argc, char** argv) {
    const std::string file = argc > 1 ? argv[1] : "list.rpf";

    auto* store = new vq::TVQGraphicStorage(); // the creator holds it; pages swap to a temp file
    auto page = std::make_shared<vq::TVQGraphicSurface>();
    page->SetWidth(794); // A4 at 96 pixels per inch
    page->SetHeight(1123);
    page->GetFont().SetName("Arial");
    page->GetFont().SetSize(14);
    page->TextOut(40, 40, "Customer List");
    page->Rectangle(vq::Rect(40, 70, 754, 72));
    store->Add(page);
    store->SaveToFile(file);
    store->Unlink(nullptr); // the last hold: the store frees itself

    vq::TVQGraphicStorage reread;
    reread.LoadFromFile(file);
    const auto first = reread.GetPages(0);
    std::cout << reread.GetPageCount() << " page, " << first->GetObjectCount() << " objects\n";
    std::remove(file.c_str());
    return reread.GetPageCount() == 1 && first->GetObjectCount() == 2 ? 0 : 1;
}
