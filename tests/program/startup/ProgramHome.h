#pragma once

// A home of its own for the built program run as a user runs it: data, config, runtime and a
// folder of commands first on the PATH, in a temporary folder. The program leaves as soon as
// start-up is done and writes its boxes to stderr.

#include "support/TimeRoom.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <functional>
#include <utility>

// The program's exit code for a start-up that an error ended.
inline constexpr int kStartupErrorExitCode = 1;

class ProgramHome {
public:
    ProgramHome() {
        for (const char* sub : {"data", "home", "run", "bin"})
            QDir(root.path()).mkpath(QString::fromLatin1(sub));
        // The error log is opened for the user after an entry; here nothing may open it.
        QFile opener(path(QStringLiteral("bin/xdg-open")));
        if (opener.open(QIODevice::WriteOnly))
            opener.write("#!/bin/sh\nexit 0\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(runFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path(const QString& relative) const { return root.path() + QLatin1Char('/') + relative; }
    QString dataHome() const { return path(QStringLiteral("data")); }
    QString runFolder() const { return path(QStringLiteral("run")); }

    // The environment of a run with no data home and no runtime folder named yet.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"FULGARA_DATA_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/.config")));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("PATH"), path(QStringLiteral("bin:")) + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("FULGARA_DIALOGS"), QStringLiteral("log"));
        env.insert(QStringLiteral("FULGARA_EXIT_AFTER_START"), QStringLiteral("1"));
        return env;
    }

    // The program's exit code and what it wrote to stderr; `inChild` runs in the child before
    // the program starts.
    static std::pair<int, QString> run(const QProcessEnvironment& env, const std::function<void()>& inChild = {}) {
        // Only a hang reaches it: the program starts and ends in well under a second on an idle
        // machine.
        static const int kHangMs = TimeRoom::ms(30000);
        QProcess p;
        p.setProcessEnvironment(env);
        if (inChild)
            p.setChildProcessModifier(inChild);
        p.start(QStringLiteral(FULGARA_EXECUTABLE), QStringList());
        if (!p.waitForFinished(kHangMs)) {
            p.kill();
            p.waitForFinished();
            return {-1, QStringLiteral("did not end")};
        }
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    }

private:
    QTemporaryDir root;
};
