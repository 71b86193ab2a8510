// customer_list_pdf ROWS DB OUT.pdf [THREADS]: the customer list prepared and exported to PDF in
// one process, for timing the whole run from outside against other programs that make the
// same list.
#include "customerlist.h"

#include "kolvex/filters/pdf/pdffilter.h"
#include "kolvex/platform/application.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: customer_list_pdf ROWS DB OUT.pdf [THREADS]\n");
        return 2;
    }
    try {
        vq::EnsureApplication();
        auto* store = new vq::TVQGraphicStorage();
        vq::bench::BuildCustomerList(argv[2], std::atol(argv[1]), *store);
        vq::TVQPDFFilter filter;
        filter.SetShowProgress(false);
        if (argc > 4) filter.SetThreads(std::atoi(argv[4]));
        filter.SetFileName(argv[3]);
        filter.FilterPages(store);
        store->Unlink(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "customer_list_pdf: %s\n", e.what());
        return 1;
    }
    return 0;
}
