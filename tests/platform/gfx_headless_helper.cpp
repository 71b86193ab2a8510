// Started by the headless test with no display variables: the platform layer must come up on
// the offscreen platform and measure text. Exit code 0 when it does.
#include "kolvex/platform/application.h"
#include "kolvex/platform/fontface_p.h"
#include "kolvex/platform/graphics.h"

#include <QGuiApplication>

int main() {
    vq::EnsureApplication();
    if (QGuiApplication::platformName() != QLatin1String("offscreen") || !vq::IsHeadless())
        return 2;
    vq::TFont font;
    return vq::FontFace(font, 96).Width("Headless") > 0 ? 0 : 3;
}
