// An in-memory data set of the customer list's six field kinds (integer, two strings, a short
// string, a formatted float and a date), one record per customer, for benchmarks of printing
// elements without a database.
#pragma once

#include "kolvex/data/memorydataset.h"

#include <string>

namespace vq::bench {

inline const char* const kCustomerFields[6] = {"Id", "Name", "City", "Zip", "Balance", "Since"};

// An open data set of rows customers, owned by owner.
inline TVQMemoryDataSet* MakeCustomerData(TComponent& owner, int rows) {
    auto* data = new TVQMemoryDataSet(&owner);
    const char* const* names = kCustomerFields;
    data->DefineField(names[0], ftInteger);
    data->DefineField(names[1], ftString, 40);
    data->DefineField(names[2], ftString, 30);
    data->DefineField(names[3], ftString, 10);
    data->DefineField(names[4], ftFloat).SetDisplayFormat("#,##0.00");
    data->DefineField(names[5], ftDate);
    for (int i = 0; i < rows; ++i)
        data->AppendRecord({Variant(i + 1), Variant("Customer " + std::to_string(i)),
                            Variant("Frankfurt a.M."), Variant("60311"), Variant(i * 1.25),
                            Variant::FromDateTime(45000 + i % 365)});
    data->Open();
    return data;
}

} // namespace vq::bench
