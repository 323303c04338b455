#include "support/StandInNameService.h"

#include <QHash>

#include <condition_variable>
#include <mutex>

#include <dlfcn.h>
#include <netdb.h>

namespace {

struct State {
    std::mutex lock;
    std::condition_variable changed;
    QHash<QByteArray, QByteArray> answers;
    QList<QByteArray> held;
    // Counts the releases, so that a held lookup sees one that came while it waited.
    quint64 releases = 0;
    int waiting = 0;
    QList<QByteArray> asked;
};

// Never destroyed: a lookup still held when the program ends waits on it to the last.
State& state() {
    static State* const shared = new State;
    return *shared;
}

using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

// The system's own getaddrinfo, the next one after this program's.
Lookup systemLookup() {
    static const Lookup next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return next;
}

// The name as a name service compares it: without letter case or a final dot.
QByteArray comparable(const char* node) {
    QByteArray name = QByteArray(node).toLower();
    if (name.endsWith('.'))
        name.chop(1);
    return name;
}

bool isStandInName(const QByteArray& name) {
    return name.endsWith(".test");
}

} // namespace

namespace StandInNameService {

void answer(const QByteArray& name, const QByteArray& address) {
    State& s = state();
    const std::lock_guard<std::mutex> hold(s.lock);
    s.answers.insert(comparable(name.constData()), address);
}

void hold(const QByteArray& name) {
    State& s = state();
    const std::lock_guard<std::mutex> hold(s.lock);
    s.held.append(comparable(name.constData()));
}

void release() {
    State& s = state();
    {
        const std::lock_guard<std::mutex> hold(s.lock);
        s.held.clear();
        ++s.releases;
    }
    s.changed.notify_all();
}

int waiting() {
    State& s = state();
    const std::lock_guard<std::mutex> hold(s.lock);
    return s.waiting;
}

bool waitForWaiting(int count, std::chrono::milliseconds limit) {
    State& s = state();
    std::unique_lock<std::mutex> hold(s.lock);
    return s.changed.wait_for(hold, limit, [&s, count] { return s.waiting >= count; });
}

QList<QByteArray> asked() {
    State& s = state();
    const std::lock_guard<std::mutex> hold(s.lock);
    return s.asked;
}

void reset() {
    release();
    State& s = state();
    const std::lock_guard<std::mutex> hold(s.lock);
    s.answers.clear();
    s.asked.clear();
}

} // namespace StandInNameService

// Every lookup of the program comes here first.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** found) {
    const Lookup system = systemLookup();
    if (!node)
        return system(node, service, hints, found);
    const QByteArray name = comparable(node);
    if (!isStandInName(name))
        return system(node, service, hints, found);

    State& s = state();
    std::unique_lock<std::mutex> hold(s.lock);
    s.asked.append(QByteArray(node));
    ++s.waiting;
    s.changed.notify_all();
    if (s.held.contains(name)) {
        const quint64 releases = s.releases;
        s.changed.wait_for(hold, StandInNameService::kHoldLimit, [&s, releases] { return s.releases != releases; });
    }
    const QByteArray address = s.answers.value(name);
    hold.unlock();

    int result = EAI_NONAME;
    if (!address.isEmpty()) {
        // The system writes the answer, so that its own freeaddrinfo can free it. Whether the
        // machine has addresses configured is no question for a loopback answer.
        addrinfo numeric = hints ? *hints : addrinfo{};
        numeric.ai_flags = (numeric.ai_flags & ~AI_ADDRCONFIG) | AI_NUMERICHOST;
        result = system(address.constData(), service, &numeric, found);
    }
    hold.lock();
    --s.waiting;
    s.changed.notify_all();
    return result;
}
