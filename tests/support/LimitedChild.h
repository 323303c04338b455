#pragma once

// A case that must hold within an address-space limit runs in a process of its own: the test
// program started afresh (a forked copy could inherit a lock that another thread held) with
// one disabled case chosen, which sets the limits on itself and answers with its exit code.
// Its processor limit only stops a hang; what the case must not do (decode a picture, build
// more than it holds) shows in a count and in its address space.

#include "platform/paint/PaintThreads.h"
#include "support/ProcessStatus.h"
#include "support/TimeRoom.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <utility>

namespace LimitedChild {

// Address-space limits cannot hold a sanitizer's shadow memory.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kLimitsApply = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kLimitsApply = false;
#else
inline constexpr bool kLimitsApply = true;
#endif
#else
inline constexpr bool kLimitsApply = true;
#endif

// The child's answer when its case ran and held: a program that ran no case ends with 0.
inline constexpr int kCaseHeld = 42;

// Runs the disabled case `test` ("Suite.DISABLED_Case") of this program in a new process
// with `variables` added to its environment: true when it answered kCaseHeld.
inline bool runCase(const QString& test, const QList<std::pair<QString, QString>>& variables) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables)
        environment.insert(name, value);
    // The child runs its one case whichever share of the cases this process runs.
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=") + test,
                                                   QStringLiteral("--gtest_also_run_disabled_tests")});
    child.waitForFinished(-1);
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == kCaseHeld;
}

// Limits this process: its address space to what it holds now and `megabytes` more, its
// processor time to what it has used and `seconds` more, and its time on the clock to ten
// times that, which a loaded machine stretches further (hang guards, scaled by the time
// room: ten times the case's idle time or more; a wait that never ends uses no processor).
inline bool limitThisProcess(long megabytes, rlim_t seconds) {
    const rlim_t space = rlim_t(statusKilobytes("VmSize:") + megabytes * 1024) * 1024;
    // The hard limit stays, so that the case may lift its limit again to look at what it did.
    rlimit current{};
    getrlimit(RLIMIT_AS, &current);
    const rlimit limited{space, current.rlim_max};
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    const rlim_t until =
        rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1) + rlim_t(TimeRoom::seconds(qint64(seconds)));
    const rlimit processor{until, until};
    alarm(unsigned(TimeRoom::seconds(qint64(seconds) * 10)));
    return megabytes > 0 && setrlimit(RLIMIT_AS, &limited) == 0 && setrlimit(RLIMIT_CPU, &processor) == 0;
}

// Lifts the limit of address space that limitThisProcess set.
inline bool liftAddressSpaceLimit() {
    rlimit current{};
    if (getrlimit(RLIMIT_AS, &current) != 0)
        return false;
    current.rlim_cur = current.rlim_max;
    return setrlimit(RLIMIT_AS, &current) == 0;
}

// Limits this process as limitThisProcess does, with no new thread able to start, as when the
// address space is used up: every new thread asks for a stack larger than the room left.
inline bool limitWithoutNewThreads(long megabytes, rlim_t seconds) {
    pthread_attr_t threads;
    if (pthread_attr_init(&threads) != 0)
        return false;
    const bool larger = pthread_attr_setstacksize(&threads, size_t(megabytes + 512) * 1024 * 1024) == 0 &&
                        pthread_setattr_default_np(&threads) == 0;
    pthread_attr_destroy(&threads);
    return larger && limitThisProcess(megabytes, seconds);
}

// The same, with the global pool holding the threads the program's start-up gives it.
inline bool limitWithoutThreads(long megabytes, rlim_t seconds) {
    return PaintThreads::keepStarted() && limitWithoutNewThreads(megabytes, seconds);
}

} // namespace LimitedChild
