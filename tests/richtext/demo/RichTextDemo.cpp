// A window holding the rich-text control as a person would meet it: both host scroll bars,
// the canvas events forwarded to the control's own operations, spelling checked while
// typing against the en_US dictionary, Ctrl+B for bold, Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V
// to select all, copy, cut and paste, and a contextual menu of its own.
//
// Lines on standard input drive it (one command a line) and each is answered on standard
// output with one line that starts with the command's name:
//   screenshot <file>   saves a picture of the window
//   screen <file>       saves what the whole screen shows, popups included
//   geometry            the control's place on the screen: x y width height
//   where <p> <o>       a point of the control that lies on offset o of paragraph p, on the
//                       screen and in the window: gx gy wx wy ("none" when none shows it)
//   focus               "yes" while the control has the keyboard, else "no"
//   selection           the selected range (p o p o) or "none"
//   text                the paragraph texts, joined by the two characters \n
//   runs                one "run <p> <offset> bold|plain <text>" line a style run, then
//                       "runs <count>"
//   clipboard <n>       puts n paragraphs "Pasted <i>" on the clipboard as RTF, under its
//                       other name application/rtf only, as some programs offer it
//   quit                closes the window, as the end of standard input does
// Unasked lines: "ready" once the control is open and shown, "shortcut <name>" after each
// shortcut (bold, select all, copy, cut, paste), "drag entered" each time a drag enters
// the control, "menu <x> <y> <width> <height> <items>" when the contextual menu shows (its
// place on the screen; the items' texts joined by commas, a disabled one after a ~) and
// "menu closed" when it goes. When the window
// closes (by quit or otherwise), before the control lets go of its document, the text and
// runs are written as for "text" and "runs", then "closed". An exception that reaches the
// event loop's boundary is written to standard error and makes the exit status 1.
#include "core/UnhandledExceptions.h"
#include "core/modGlobals_text.h"
#include "richtext/control/DragItem.h"
#include "richtext/control/RXCScrollbar.h"
#include "richtext/control/RichText.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionOffset.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXStyleRun.h"
#include "support/richtext/ForwardingHost.h"
#include "support/richtext/SpellingHost.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 400;
constexpr int kBarThickness = 16;

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString documentText(const RXDocument& document) {
    QStringList texts;
    for (qint64 i = 0; i < document.getParagraphCount(); ++i)
        texts << document.getParagraph(i)->getText(false);
    return texts.join(QStringLiteral("\\n"));
}

void sayRuns(const RXDocument& document) {
    qint64 count = 0;
    for (qint64 p = 0; p < document.getParagraphCount(); ++p) {
        const auto paragraph = document.getParagraph(p);
        qint64 offset = 0;
        for (qint64 i = 0; i < paragraph->getItemCount(); ++i) {
            const auto item = paragraph->getItem(i);
            if (const auto run = std::dynamic_pointer_cast<RXStyleRun>(item)) {
                say(QStringLiteral("run %1 %2 %3 %4")
                        .arg(p)
                        .arg(offset)
                        .arg(run->bold ? QStringLiteral("bold") : QStringLiteral("plain"), run->getText(false)));
                ++count;
            }
            offset += item->getLength();
        }
    }
    say(QStringLiteral("runs %1").arg(count));
}

// The first point of the control, rows from the top and left to right, whose position is
// the one asked for: a press there puts the caret at it. Along a row the positions only
// grow, so a row is left as soon as it has passed the position.
std::optional<QPoint> pointOf(RichText& control, qint64 paragraph, qint64 offset) {
    RXDocument& document = *control.getDoc();
    const RXInsertionOffset wanted = document.newInsertionOffset(paragraph, offset);
    for (int y = 0; y < control.height(); ++y)
        for (int x = 0; x < control.width(); ++x) {
            const std::optional<RXInsertionOffset> at = document.findXYOffset(x, y);
            if (!at)
                continue;
            const int order = at->operator_compare(&wanted);
            if (order == 0)
                return QPoint(x, y);
            if (order > 0)
                break;
        }
    return std::nullopt;
}

// Inserts the clipboard's richest form. What is larger than the largest file a drop takes
// is refused as a drop refuses it: nothing goes in. True when something was inserted.
bool insertClipboard(RichText& control) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return false;
    if (data->hasFormat(DragItem::kXmlMime)) {
        const QByteArray xml = data->data(DragItem::kXmlMime);
        if (xml.size() > RichText::kMaxDroppedFileBytes)
            return false;
        control.insertXML(QString::fromUtf8(xml));
        return true;
    }
    for (const QString& type : {DragItem::kRtfMime, DragItem::kRtfMimeAlias})
        if (data->hasFormat(type)) {
            const QByteArray rtf = data->data(type);
            if (rtf.size() > RichText::kMaxDroppedFileBytes)
                return false;
            control.insertRTF(rtf);
            return true;
        }
    if (!data->hasText())
        return false;
    const QString text = data->text();
    if (text.size() > RichText::kMaxDroppedFileBytes)
        return false;
    control.insertText(text);
    return true;
}

// Paste from the application clipboard. The caret ends after what came in, which a long
// paste takes past the view's end: the view follows it, as it follows typing.
void paste(RichText& control) {
    if (insertClipboard(control) && !control.getDoc()->hasDirtyParagraphs())
        control.scrollToCaret();
}

// Paragraphs as another program puts them on the clipboard.
void offerParagraphs(int count) {
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs28 ";
    for (int i = 1; i <= count; ++i)
        rtf += "Pasted " + QByteArray::number(i) + "\\par ";
    rtf += '}';
    auto* data = new QMimeData;
    data->setData(DragItem::kRtfMimeAlias, rtf);
    QGuiApplication::clipboard()->setMimeData(data);
}

// Reports the contextual menu once it is really on the screen, and when it goes.
class MenuWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu && e->type() == QEvent::Show) {
            QTimer::singleShot(0, menu, [menu] {
                QStringList items;
                for (QAction* action : menu->actions())
                    items << (action->isEnabled() ? action->text() : u'~' + action->text());
                const QRect place = menu->geometry();
                say(QStringLiteral("menu %1 %2 %3 %4 %5")
                        .arg(place.x())
                        .arg(place.y())
                        .arg(place.width())
                        .arg(place.height())
                        .arg(items.join(u',')));
            });
        } else if (menu && e->type() == QEvent::Hide) {
            say(QStringLiteral("menu closed"));
        }
        return QObject::eventFilter(watched, e);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int unhandled = 0;
    UnhandledExceptions::setHandler([&unhandled](const std::exception* error) {
        ++unhandled;
        std::fprintf(stderr, "Unhandled exception: %s %s\n",
                     error ? modGlobals::TypeOfException(error).toUtf8().constData() : "unknown",
                     error ? error->what() : "");
    });
    QWidget window;
    window.setWindowTitle(QStringLiteral("Rich-text demo"));
    window.resize(kWindowWidth, kWindowHeight);

    // The control fills the window, whatever size a person gives it: its bars stay on it.
    auto* control = new RichText(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    control->setMode(RichText::EditView);
    control->setDefaultFont(QStringLiteral("Arial"));
    control->setDefaultFontSize(14);
    control->setSpellCheckWhileTyping(true);

    auto* horizontal = new RXCScrollbar(Qt::Horizontal, &window);
    horizontal->resize(100, kBarThickness);
    auto* vertical = new RXCScrollbar(Qt::Vertical, &window);
    vertical->resize(kBarThickness, 100);
    control->events.GetHorizontalScrollbar = [horizontal] { return horizontal; };
    control->events.GetVerticalScrollbar = [vertical] { return vertical; };

    ForwardingHost::install(*control);
    // Every drag is accepted (false: the host does not refuse it).
    control->events.DragEnter = [](DragItem&, int) {
        say(QStringLiteral("drag entered"));
        return false;
    };
    SpellingHost spelling;
    if (!spelling.isLoaded())
        say(QStringLiteral("no dictionary: nothing is marked"));
    spelling.install(*control);

    // The whole document, written while the control still holds it.
    control->events.Close = [control] {
        const RXDocument& document = *control->getDoc();
        say(QStringLiteral("text ") + documentText(document));
        sayRuns(document);
        say(QStringLiteral("closed"));
    };

    MenuWatcher menuWatcher;
    const QString cut = QStringLiteral("Cut");
    const QString copy = QStringLiteral("Copy");
    const QString pasteItem = QStringLiteral("Paste");
    const QString bold = QStringLiteral("Bold");
    control->events.ConstructContextualMenu = [&](QMenu* menu, qint64, qint64) {
        const bool selected = control->isCopyActionAvailable();
        menu->addAction(cut)->setEnabled(control->isCutActionAvailable());
        menu->addAction(copy)->setEnabled(selected);
        menu->addAction(pasteItem);
        menu->addSeparator();
        // With nothing selected, bold is for what is typed next.
        menu->addAction(bold)->setEnabled(!control->ReadOnly());
        menu->installEventFilter(&menuWatcher);
        return true;
    };
    control->events.ContextualMenuAction = [&](QAction* chosen) {
        const QString item = chosen->text();
        if (item == cut) {
            control->copySelected();
            control->editClearAction();
        } else if (item == copy) {
            control->copySelected();
        } else if (item == pasteItem) {
            paste(*control);
        } else if (item == bold) {
            control->changeBoldStyle();
        } else {
            return false;
        }
        return true;
    };

    // The editing keys are the host's: the control has no select-all, cut or paste of its
    // own, and its key handling takes no Control chord.
    std::vector<std::unique_ptr<QShortcut>> shortcuts;
    const auto shortcut = [&](QKeyCombination keys, const QString& name, const std::function<void()>& command) {
        auto key = std::make_unique<QShortcut>(QKeySequence(keys), &window);
        QObject::connect(key.get(), &QShortcut::activated, [control, name, command] {
            if (!control->isInitialized())
                return;
            command();
            say(QStringLiteral("shortcut ") + name);
        });
        shortcuts.push_back(std::move(key));
    };
    shortcut(Qt::CTRL | Qt::Key_B, bold.toLower(), [control] { control->changeBoldStyle(); });
    shortcut(Qt::CTRL | Qt::Key_A, QStringLiteral("select all"), [control] { control->selectAll(); });
    shortcut(Qt::CTRL | Qt::Key_C, copy.toLower(), [control] { control->copySelected(); });
    shortcut(Qt::CTRL | Qt::Key_X, cut.toLower(), [control] {
        if (!control->isCutActionAvailable())
            return;
        control->copySelected();
        control->editClearAction();
    });
    shortcut(Qt::CTRL | Qt::Key_V, pasteItem.toLower(), [control] {
        if (!control->ReadOnly())
            paste(*control);
    });

    const auto answer = [&](const QString& command) {
        const QString name = command.section(u' ', 0, 0);
        const QString rest = command.section(u' ', 1);
        if (name == QStringLiteral("quit")) {
            window.close();
            return;
        }
        if (!control->isInitialized())
            return say(name + QStringLiteral(" closed"));
        RXDocument& document = *control->getDoc();
        if (name == QStringLiteral("screenshot")) {
            window.grab().save(rest);
            say(QStringLiteral("screenshot ") + rest);
        } else if (name == QStringLiteral("screen")) {
            window.screen()->grabWindow(0).save(rest);
            say(QStringLiteral("screen ") + rest);
        } else if (name == QStringLiteral("geometry")) {
            const QPoint origin = control->mapToGlobal(QPoint(0, 0));
            say(QStringLiteral("geometry %1 %2 %3 %4")
                    .arg(origin.x())
                    .arg(origin.y())
                    .arg(control->width())
                    .arg(control->height()));
        } else if (name == QStringLiteral("where")) {
            const qint64 paragraph = rest.section(u' ', 0, 0).toLongLong();
            const qint64 offset = rest.section(u' ', 1, 1).toLongLong();
            const QString asked = QStringLiteral("where %1 %2 ").arg(paragraph).arg(offset);
            const std::optional<QPoint> point = pointOf(*control, paragraph, offset);
            if (!point)
                return say(asked + QStringLiteral("none"));
            const QPoint global = control->mapToGlobal(*point);
            const QPoint inWindow = control->mapTo(&window, *point);
            say(asked + QStringLiteral("%1 %2 %3 %4").arg(global.x()).arg(global.y()).arg(inWindow.x()).arg(
                            inWindow.y()));
        } else if (name == QStringLiteral("focus")) {
            const bool focused = window.isActiveWindow() && control->hasFocus();
            say(focused ? QStringLiteral("focus yes") : QStringLiteral("focus no"));
        } else if (name == QStringLiteral("selection")) {
            if (!document.isSelected())
                return say(QStringLiteral("selection none"));
            RXInsertionOffset start(&document);
            RXInsertionOffset end(&document);
            document.getSelectionRange(start, end);
            say(QStringLiteral("selection %1 %2 %3 %4").arg(start.paragraph).arg(start.offset).arg(end.paragraph).arg(
                end.offset));
        } else if (name == QStringLiteral("text")) {
            say(QStringLiteral("text ") + documentText(document));
        } else if (name == QStringLiteral("runs")) {
            sayRuns(document);
        } else if (name == QStringLiteral("clipboard")) {
            offerParagraphs(rest.toInt());
            say(QStringLiteral("clipboard ") + rest);
        } else {
            say(QStringLiteral("unknown ") + command);
        }
    };

    // Commands may arrive split over reads, or several in one.
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            window.close();
            return;
        }
        pending.append(buffer, n);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString command = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!command.isEmpty())
                answer(command);
        }
    });

    window.show();
    window.activateWindow();
    control->setFocus();
    // Ready once the control is open and its window is on the screen.
    QTimer readiness;
    readiness.setInterval(20);
    QObject::connect(&readiness, &QTimer::timeout, [&] {
        if (!control->isInitialized() || !window.windowHandle() || !window.windowHandle()->isExposed())
            return;
        readiness.stop();
        say(QStringLiteral("ready"));
    });
    readiness.start();
    const int status = app.exec();
    return unhandled > 0 ? 1 : status;
}
