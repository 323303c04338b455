#include "FuzzTargets.h"

#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {
void abortOnFailure(const char* rule, const char* detail) {
    std::fprintf(stderr, "fuzz rule broken: %s %s\n", rule, detail);
    std::abort();
}

FuzzFailHandler gHandler = abortOnFailure;
} // namespace

void setFuzzFailHandler(FuzzFailHandler handler) {
    gHandler = handler ? handler : abortOnFailure;
}

void FuzzFail(const char* rule, const char* detail) {
    gHandler(rule, detail);
}

const QString& FuzzScratchFolder() {
    static const QTemporaryDir folder = [] {
        const QString shm = QStringLiteral("/dev/shm");
        if (QFileInfo(shm).isDir() && QFileInfo(shm).isWritable())
            return QTemporaryDir(shm + QStringLiteral("/fulgara-fuzz-XXXXXX"));
        return QTemporaryDir();
    }();
    static const QString path = folder.path();
    return path;
}
