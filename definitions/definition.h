// Report definition files: component trees as JSON, loaded into and saved from the components
// of an owner (the form that owns them), through the registry of published properties.
//
//     {"kolvex": 1, "components": [
//       {"class": "TVQSqlDataSet", "Name": "Customers", "DatabaseFile": "shop.sqlite",
//        "SQL": "select * from customers where Country = :country", "Params": {"country": "DE"},
//        "Fields": {"Balance": {"DisplayFormat": "#,##0.00"}}},
//       {"class": "TDataSource", "Name": "CustomersSource", "DataSet": "Customers"},
//       {"class": "TVQReport", "Name": "CustomerList", "children": [ ... ]}],
//      "outputs": {"pdf": {"EmbedFonts": true, "CompressContent": true}}}
//
// Each component is its class, its Name, the published properties its storage rules keep (nested
// settings objects as objects, enumerations by value name, sets as arrays of names, colours as
// "#RRGGBB" or a colour name, links by the linked component's name, pictures as {"file": ...}
// or {"data": base64}, string lists as arrays, name=value lists as objects) and, for controls
// that hold others, "children" in order. File names are relative to the definition file.
// Events are not stored: a host attaches its handlers after loading. "outputs" (optional) holds
// settings of output formats by the format's name in the table of save formats, each checked
// against the published properties of that format's filter.
#pragma once

#include "kolvex/platform/exception.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vq {

class TComponent;
class TVQCustomSaveFilter;

// A filter for each format named in a definition's "outputs", with the settings given there,
// by the format's name.
using TDefinitionOutputs = std::map<std::string, std::unique_ptr<TVQCustomSaveFilter>>;

// A definition that cannot be loaded or saved. The message names the file, the JSON path of the
// offending value and what was expected:
//   orders.json: $.components[2].children[0].BandType: unknown value "btDetial"; expected one
//   of btHeader, btTitle, ...
class EDefinitionError : public Exception {
    using Exception::Exception;
};

// Each created component's JSON path ("$.components[2].children[0]").
using TDefinitionPaths = std::map<const TComponent*, std::string>;

struct TDefinitionLoadOptions {
    // When set, replaces the database file of every SQL data set that names one, before the
    // file is checked or opened (relative names are taken from the current folder).
    std::string DatabaseFile;
    // When set, filled with the path of every created component once the file is loaded.
    TDefinitionPaths* Paths = nullptr;
    // When set, receives the filters of "outputs" (they are checked either way).
    TDefinitionOutputs* Outputs = nullptr;
};

// Creates the components of a definition file in owner, each with the loading state set from
// its creation, sets their properties (links may name components defined later, or ones owner
// already has, such as data sets the host supplies), and calls Loaded on every component in
// creation order once the whole tree is read; a data set stored as active opens after that.
// Returns the created components in creation order. On any error nothing stays behind: the
// created components are freed and EDefinitionError is raised.
std::vector<TComponent*> LoadReportDefinition(const std::string& fileName, TComponent& owner,
                                              const TDefinitionLoadOptions& options = {});
// The same from text: sourceName starts the messages, relative file names are taken from
// baseDir (the current folder when empty).
std::vector<TComponent*> LoadReportDefinitionFromText(std::string_view text,
                                                      const std::string& sourceName,
                                                      const std::string& baseDir, TComponent& owner,
                                                      const TDefinitionLoadOptions& options = {});

struct TDefinitionSaveOptions {
    // Which of owner's top-level components to store, with everything they parent; none: all
    // (leave out data sets the host supplies itself).
    std::function<bool(const TComponent&)> Include;
};

// Writes owner's components: every component that no stored control parents goes to
// "components" in creation order, controls under their parent in child order. Only what the
// storage rules keep is written. EDefinitionError for a component whose class is not
// registered, or a link to a component without a name; the file is written whole or not at all.
void SaveReportDefinition(const TComponent& owner, const std::string& fileName,
                          const TDefinitionSaveOptions& options = {});
// The text of a definition; file names are written relative to baseDir (as they are when empty).
std::string SaveReportDefinitionToText(const TComponent& owner, const std::string& baseDir,
                                       const TDefinitionSaveOptions& options = {});

} // namespace vq
