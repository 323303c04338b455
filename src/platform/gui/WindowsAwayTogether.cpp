#include "platform/gui/WindowsAwayTogether.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {
// What was reported of one window. The clock counts the program's shows and the minimizes
// reported: only a show is ever compared with a minimize, and the program's show of a window
// never shares a batch with the window manager's minimize of another one.
struct Marks {
    QPointer<const QWidget> window;
    qint64 shownAt = 0;
    // 0 while it is not away.
    qint64 awaySince = 0;
};

qint64 tick() {
    static qint64 clock = 0;
    return ++clock;
}

QList<Marks>& marks() {
    static QList<Marks> all;
    return all;
}

Marks& marksOf(const QWidget& window) {
    QList<Marks>& all = marks();
    all.removeIf([](const Marks& m) { return m.window.isNull(); });
    for (Marks& m : all) {
        if (m.window == &window)
            return m;
    }
    Marks added;
    added.window = &window;
    all.append(added);
    return all.last();
}

const Marks* knownMarks(const QWidget& window) {
    for (const Marks& m : std::as_const(marks())) {
        if (m.window == &window)
            return &m;
    }
    return nullptr;
}

// `window` was away already when `other` was shown, and has stayed away since.
bool awayBefore(const QWidget& window, const QWidget& other) {
    const Marks* away = knownMarks(window);
    const Marks* shown = knownMarks(other);
    return away && shown && away->awaySince != 0 && away->awaySince < shown->shownAt;
}
} // namespace

void WindowsAwayTogether::noteShown(const QWidget& window) {
    marksOf(window).shownAt = tick();
}

void WindowsAwayTogether::noteAway(const QWidget& window) {
    Marks& m = marksOf(window);
    if (m.awaySince == 0)
        m.awaySince = tick();
}

void WindowsAwayTogether::noteBack(const QWidget& window) {
    marksOf(window).awaySince = 0;
}

bool WindowsAwayTogether::notedAway(const QWidget& window) {
    const Marks* m = knownMarks(window);
    return m && m->awaySince != 0;
}

QList<QWidget*> WindowsAwayTogether::awayWith(const QWidget& window, const QList<QWidget*>& away,
                                              const Linked& linked) {
    const auto together = [&linked](const QWidget& a, const QWidget& b) {
        return !awayBefore(a, b) && !awayBefore(b, a) && linked(a, b);
    };
    QList<const QWidget*> reached{&window};
    QList<QWidget*> with;
    // Each window away joins once: the search ends within as many rounds as there are windows.
    for (qsizetype i = 0; i < reached.size(); ++i) {
        const QWidget& from = *reached[i];
        for (QWidget* candidate : away) {
            if (candidate == &window || with.contains(candidate) || !together(from, *candidate))
                continue;
            with.append(candidate);
            reached.append(candidate);
        }
    }
    return with;
}
