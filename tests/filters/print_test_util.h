// Helpers of the printing tests: the CUPS and poppler tools and what the private print system of
// scripts/start-cups.sh received.
#pragma once

#include "support/run.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace vq::test {

inline bool HaveTool(const char* name) {
    return !QStandardPaths::findExecutable(name).isEmpty();
}

inline std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The private print system, when scripts/start-cups.sh could start it.
inline bool HavePrintSystem() {
    return !Env("CUPS_SERVER").empty() && !Env("KOLVEX_CUPS_SPOOL").empty() &&
           !Env("KOLVEX_CUPS_PRINTER").empty();
}

// Why the printing tests cannot run here; empty when they can.
inline std::string MissingForPrinting() {
    if (!HavePrintSystem())
        return "no private print system (scripts/start-cups.sh could not start one)";
    if (!HaveTool("pdfinfo") || !HaveTool("pdftotext")) return "poppler-utils are not installed";
    return {};
}

// The document CUPS keeps in its spool for job "Queue-12": d00012-001.
inline std::string SpoolDocument(const std::string& jobId) {
    const size_t dash = jobId.rfind('-');
    if (dash == std::string::npos) return {};
    char name[32];
    std::snprintf(name, sizeof name, "/d%05d-001", std::atoi(jobId.c_str() + dash + 1));
    return Env("KOLVEX_CUPS_SPOOL") + name;
}

// pdfinfo's "Key: value" lines.
inline std::map<std::string, std::string> PdfInfo(const std::string& path) {
    std::map<std::string, std::string> info;
    const TRun run = RunProgram("pdfinfo", {path});
    size_t start = 0;
    while (start < run.Out.size()) {
        size_t end = run.Out.find('\n', start);
        if (end == std::string::npos) end = run.Out.size();
        const std::string line = run.Out.substr(start, end - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            size_t value = line.find_first_not_of(' ', colon + 1);
            info[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
        }
        start = end + 1;
    }
    return info;
}

// The number with a decimal point at text[at], whatever the process's locale (the tools print a
// point; sscanf would follow a decimal-comma locale).
inline bool ReadNumber(const std::string& text, size_t at, double& value) {
    if (at > text.size()) return false;
    return std::from_chars(text.data() + at, text.data() + text.size(), value).ec == std::errc();
}

// The page size in points from pdfinfo's "595.276 x 841.89 pts (A4)".
inline bool PageSizePoints(const std::string& path, double& width, double& height) {
    const std::string size = PdfInfo(path)["Page size"];
    const size_t x = size.find(" x ");
    return x != std::string::npos && ReadNumber(size, 0, width) && ReadNumber(size, x + 3, height);
}

// The number of job "Queue-12".
inline int JobNumber(const std::string& jobId) {
    const size_t dash = jobId.rfind('-');
    return dash == std::string::npos ? 0 : std::atoi(jobId.c_str() + dash + 1);
}

// What the PDF queue's backend wrote for a job ("...-job_12.pdf" in KOLVEX_CUPS_PDF_OUT), waiting
// up to timeoutMs for it; empty when nothing came. Only files written since notBefore count.
inline QString AwaitQueueOutput(const std::string& jobId, const QDateTime& notBefore,
                                int timeoutMs = 20000) {
    const QString dir = QString::fromStdString(Env("KOLVEX_CUPS_PDF_OUT"));
    if (dir.isEmpty()) return {};
    const QString pattern = QStringLiteral("*-job_%1.pdf").arg(JobNumber(jobId));
    for (int waited = 0; waited <= timeoutMs; waited += 100) {
        for (const QFileInfo& file : QDir(dir).entryInfoList({pattern}, QDir::Files))
            if (file.lastModified() >= notBefore.addSecs(-1) && file.size() > 0) {
                // The backend renames the finished file into place; give it a moment anyway.
                QThread::msleep(200);
                return file.filePath();
            }
        QThread::msleep(100);
    }
    return {};
}

// Removes the PDF queue's output of a job, so that the tests leave nothing behind.
inline void RemoveQueueOutput(const std::string& jobId, const QDateTime& notBefore) {
    const QString path = AwaitQueueOutput(jobId, notBefore, 10000);
    if (!path.isEmpty()) QFile::remove(path);
}

// Removes the PDF queue's output of a job when it goes out of scope, also after a failed check.
struct TQueueOutputCleanup {
    std::string Job;
    QDateTime Since = QDateTime::currentDateTime();
    ~TQueueOutputCleanup() {
        if (!Job.empty()) RemoveQueueOutput(Job, Since);
    }
};

inline std::string PdfText(const std::string& path) {
    return RunProgram("pdftotext", {"-layout", path, "-"}).Out;
}

} // namespace vq::test
