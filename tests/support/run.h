// Runs a program, the kolvex command above all, as a test would from a shell but without one:
// arguments go as a list, the environment is the test's own with changes.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace vq::test {

struct TRun {
    int ExitCode = -1; // -1 when the program did not start, crashed or timed out
    std::string Out;
    std::string Err;
};

using TEnvironment = std::vector<std::pair<std::string, std::string>>;

struct TRunOptions {
    TRunOptions() = default;
    // Only NAME=VALUE pairs added to the environment.
    TRunOptions(TEnvironment set) : Set(std::move(set)) {}

    TRunOptions& WithLocale(std::string locale) {
        Locale = std::move(locale);
        return *this;
    }
    TRunOptions& With(std::string name, std::string value) {
        Set.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    TRunOptions& Without(std::string name) {
        Unset.push_back(std::move(name));
        return *this;
    }
    TRunOptions& In(std::string dir) {
        WorkingDir = std::move(dir);
        return *this;
    }

    // The program's locale: every locale variable of the test's environment is replaced by
    // LC_ALL=Locale, so that output does not follow the machine; empty keeps the test's own.
    std::string Locale = "C";
    TEnvironment Set;               // NAME=VALUE added to the environment
    std::vector<std::string> Unset; // names removed from it
    std::string WorkingDir;         // empty: the test's own
    std::string StdoutFile;         // standard output goes into this file (Out stays empty)
    int TimeoutMs = 60000;
};

inline TRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const TRunOptions& options = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!options.Locale.empty()) {
        for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LC_TIME",
                                 "LC_MONETARY", "LC_COLLATE", "LC_MESSAGES"})
            environment.remove(name);
        environment.insert("LC_ALL", QString::fromStdString(options.Locale));
    }
    for (const auto& name : options.Unset)
        environment.remove(QString::fromStdString(name));
    for (const auto& [name, value] : options.Set)
        environment.insert(QString::fromStdString(name), QString::fromStdString(value));
    process.setProcessEnvironment(environment);
    if (!options.StdoutFile.empty())
        process.setStandardOutputFile(QString::fromStdString(options.StdoutFile));
    if (!options.WorkingDir.empty())
        process.setWorkingDirectory(QString::fromStdString(options.WorkingDir));
    QStringList list;
    for (const auto& a : arguments)
        list << QString::fromStdString(a);
    process.start(QString::fromStdString(program), list);
    process.closeWriteChannel();
    TRun run;
    if (!process.waitForStarted(10000) || !process.waitForFinished(options.TimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        run.Err = "did not run: " + program;
        return run;
    }
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput().toStdString();
    run.Err = process.readAllStandardError().toStdString();
    return run;
}

inline std::string KolvexProgram() {
    return std::string(KOLVEX_BINARY_DIR) + "/cli/kolvex";
}

// The kolvex command, headless.
inline TRun RunKolvex(const std::vector<std::string>& arguments, TRunOptions options = {}) {
    options.Set.insert(options.Set.begin(), {"QT_QPA_PLATFORM", "offscreen"});
    return RunProgram(KolvexProgram(), arguments, options);
}

} // namespace vq::test
