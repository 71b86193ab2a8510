// Uses a few installed headers, so the package's include paths and link line are exercised.
#include <platform/stringlist.h>

#include <iostream>

int main() {
    vq::TStringList macros;
    macros.SetValue("PageNo", "3");
    std::cout << macros.GetValue("pageno") << "\n";
    return macros.GetValue("PAGENO") == "3" ? 0 : 1;
}
