// Started by the headless test with no display variables: the platform layer must come up on
// the offscreen platform and measure text. Exit code 0 when it does. With the argument "files"
// it prints the font file of each common name instead, one a line.
#include "kolvex/platform/application.h"
#include "kolvex/platform/graphics.h"
#include "kolvex/platform/internal/fontface.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    vq::EnsureApplication();
    if (argc > 1 && std::strcmp(argv[1], "files") == 0) {
        for (const char* name : {"Arial", "Times New Roman", "Courier New", "Helvetica"}) {
            vq::TFont font;
            font.SetName(name);
            font.SetStyle({vq::fsBold});
            std::printf("%s\n", vq::FontFace(font, 96).FileName().c_str());
        }
        return 0;
    }
    if (QGuiApplication::platformName() != QLatin1String("offscreen") || !vq::IsHeadless())
        return 2;
    vq::TFont font;
    return vq::FontFace(font, 96).Width("Headless") > 0 ? 0 : 3;
}
