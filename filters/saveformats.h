// The table of output formats: each save filter's folder registers its format (the extensions its
// users type, a description, a factory), and every command, dialog and help text asks the table.
#pragma once

#include "kolvex/filters/filter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vq {

struct TVQSaveFormat {
    // A short key ("pdf"): the member of a definition's "outputs" that carries the settings.
    std::string Name;
    // Every extension the format claims, with the leading "." (".html", ".htm"); the first is
    // the one a dialog proposes.
    std::vector<std::string> Extensions;
    // For lists and help texts ("PDF document").
    std::string Description;
    // A new filter of the format, with its default settings.
    std::function<std::unique_ptr<TVQCustomSaveFilter>()> Factory;
};

// Adds a format to the table. An empty name, no extension, no factory, or a name or extension
// another format claims raises Exception: two formats for one file name would be a guess.
void RegisterSaveFormat(TVQSaveFormat AFormat);
// Takes a format out of the table again (a test's fake format); unknown names are ignored.
void UnregisterSaveFormat(const std::string& AName);

// Every registered format: those of the filters/ folders first, in folder order, then those
// registered at run time, in registration order.
const std::vector<TVQSaveFormat>& SaveFormats();
// The format that claims the file name's extension (letter case ignored); none when none does.
const TVQSaveFormat* SaveFormatByFileName(const std::string& AFileName);
const TVQSaveFormat* SaveFormatByName(const std::string& AName);
// Every claimed extension in table order, for messages: ".pdf, .html, .htm".
std::string SaveFormatExtensions();
// A new filter for the format the file name's extension selects, with FileName set; none when no
// format claims the extension.
std::unique_ptr<TVQCustomSaveFilter> CreateSaveFilter(const std::string& AFileName);

// The factory of a format whose filter class takes no arguments.
template <class TFilter> std::unique_ptr<TVQCustomSaveFilter> NewSaveFilter() {
    return std::make_unique<TFilter>();
}

} // namespace vq
