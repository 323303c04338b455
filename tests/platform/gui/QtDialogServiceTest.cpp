/*
 * Tests QtDialogService by opening its real Qt boxes and file dialogs and answering them from
 * inside. A blocking service call returns only once its dialog is closed, so a test first hands
 * driver.next() a step that reads the modal widget and closes it, then makes the call and checks
 * the values the step copied out. Several steps queued for one call are used in the order given.
 * Self-closing messages take another path: the service passes them to a callback, and the fixture
 * records them in a vector. The file dialog tests work on temporary folders.
 */
#include "platform/gui/QtDialogService.h"
#include "platform/gui/ModalDriver.h"

#include "platform/DataPaths.h"
#include "platform/FileDialogFolder.h"
#include "support/TempDataHome.h"
#include "support/TimeRoom.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <unistd.h>

namespace {
// Gives null for a modal widget of another kind, such as a file dialog.
QMessageBox* asBox(QWidget* modal) {
    return qobject_cast<QMessageBox*>(modal);
}

// The caption must match exactly. Steps click the result directly, so they have to name a button
// that the message under test really offers.
QAbstractButton* buttonWithText(QMessageBox* box, const QString& text) {
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Lists what a user can see: a box may hold a button and keep it hidden, and such a button is left
// out.
QStringList visibleButtonTexts(QMessageBox* box) {
    QStringList texts;
    for (QAbstractButton* button : box->buttons())
        if (!button->isHidden())
            texts << button->text();
    // Button order differs between platforms, so the list is sorted and expected lists must be
    // written in sorted order, such as Keep before Replace.
    texts.sort();
    return texts;
}

// The key goes where a user's key would go: to the focused control, from which it
// travels up to the box.
void pressKey(QWidget* modal, Qt::Key key) {
    // With no focused control inside the box, the box itself gets the key.
    QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
    QTest::keyClick(target, key);
}

// Builds the question that most tests ask. An empty cancel or alternate caption means that button
// is not offered, so message("Keep", "") leads to a box with Keep and Replace.
DialogService::Message message(const QString& cancel, const QString& alternate) {
    DialogService::Message m;
    m.icon = DialogService::Icon::Caution;
    m.message = QStringLiteral("Replace the data file?");
    m.explanation = QStringLiteral("This cannot be undone.");
    m.actionCaption = QStringLiteral("Replace");
    m.cancelCaption = cancel;
    m.alternateCaption = alternate;
    return m;
}

// One message handed to the self-closing callback, with a note of whether it arrived on the main
// thread.
struct SelfClosingCall {
    QString header;
    QString message;
    int seconds = 0;
    bool onMainThread = false;
};

class QtDialogServiceTest : public ::testing::Test {
protected:
    // Records the message and opens nothing. The lambda captures this because selfClosing is
    // declared after service and does not exist yet while service is being built; the callback may
    // therefore run only once the fixture is complete.
    QtDialogService service{[this](const QString& header, const QString& message, int seconds) {
        selfClosing.push_back({header, message, seconds, QThread::currentThread() == qApp->thread()});
    }};
    std::vector<SelfClosingCall> selfClosing;
    ModalDriver driver;
};

enum class Gesture { ClickAction, ClickCancel, ClickAlternate, Escape, Close, Return };

// One row of the answer table: which optional buttons the box has, how it is ended and the code
// ask() must return. The name also becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores.
struct AnswerCase {
    const char* name;
    bool withCancel;
    bool withAlternate;
    Gesture gesture;
    int expected;
};

// GoogleTest finds this overload by argument type and prints the case's name in its messages in
// place of the struct's raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the shared fixture with the parameter, so each case runs with its own service and driver.
class QtDialogServiceAnswers : public QtDialogServiceTest,
                               public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(QtDialogServiceAnswers, GiveTheCodeOfThePressedButtonAndNoneForEscapeOrClosing) {
    const AnswerCase& c = GetParam();
    driver.next([&c](QWidget* modal) {
        QMessageBox* box = asBox(modal);
        // A failed ASSERT_NE leaves only this lambda; the test body goes on after ask() returns.
        ASSERT_NE(box, nullptr);
        switch (c.gesture) {
        case Gesture::ClickAction:
            buttonWithText(box, "Replace")->click();
            break;
        case Gesture::ClickCancel:
            buttonWithText(box, "Keep")->click();
            break;
        case Gesture::ClickAlternate:
            buttonWithText(box, "Merge")->click();
            break;
        case Gesture::Escape:
            pressKey(box, Qt::Key_Escape);
            break;
        case Gesture::Close:
            box->close();
            break;
        case Gesture::Return:
            pressKey(box, Qt::Key_Return);
            break;
        }
    });
    // A button the case does without gets an empty caption. CancelOfTwo, for example, asks
    // message("Keep", ""), clicks Keep and expects kCancel.
    const int result = service.ask(message(c.withCancel ? "Keep" : "", c.withAlternate ? "Merge" : ""));
    EXPECT_EQ(result, c.expected);
    // Shows that the result came from a box that was really answered, and from one box only.
    EXPECT_EQ(driver.handled(), 1);
}

// Escape and closing must give kNoButton even when there is a cancel button, so a caller can tell
// a dismissed box from a pressed Cancel. The lambda at the end names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, QtDialogServiceAnswers,
    ::testing::Values(
        AnswerCase{"ActionAlone", false, false, Gesture::ClickAction, DialogService::kAction},
        AnswerCase{"CancelOfTwo", true, false, Gesture::ClickCancel, DialogService::kCancel},
        AnswerCase{"AlternateOfThree", true, true, Gesture::ClickAlternate, DialogService::kAlternate},
        AnswerCase{"ActionOfThree", true, true, Gesture::ClickAction, DialogService::kAction},
        AnswerCase{"ReturnPressesAction", true, true, Gesture::Return, DialogService::kAction},
        AnswerCase{"EscapeWithCancel", true, false, Gesture::Escape, DialogService::kNoButton},
        AnswerCase{"EscapeWithActionAlone", false, false, Gesture::Escape, DialogService::kNoButton},
        AnswerCase{"EscapeWithThree", true, true, Gesture::Escape, DialogService::kNoButton},
        AnswerCase{"CloseWithCancel", true, false, Gesture::Close, DialogService::kNoButton},
        AnswerCase{"CloseWithActionAlone", false, false, Gesture::Close, DialogService::kNoButton}),
    [](const ::testing::TestParamInfo<AnswerCase>& p) { return std::string(p.param.name); });

// One capture step serves several messages. Each ask() overwrites seen, so the checks for a
// message have to stand before the next call.
TEST_F(QtDialogServiceTest, ShowsOnlyTheButtonsWithCaptionsAndTheActionAsDefault) {
    struct Seen {
        QStringList buttons;
        QString defaultButton;
        QString text;
        QString informative;
        // Modality and parent start at the opposite of what is expected below, so a step that
        // never ran cannot pass these checks.
        Qt::WindowModality modality = Qt::NonModal;
        bool hasParent = true;
    } seen;
    auto capture = [&seen](QWidget* modal) {
        QMessageBox* box = asBox(modal);
        seen.buttons = visibleButtonTexts(box);
        // A box without a default button leaves an empty text, which then fails the comparison
        // with "Replace".
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen.text = box->text();
        seen.informative = box->informativeText();
        seen.modality = box->windowModality();
        seen.hasParent = box->parentWidget() != nullptr;
        box->close();
    };

    driver.next(capture);
    service.ask(message("", ""));
    EXPECT_EQ(seen.buttons, QStringList{"Replace"});
    EXPECT_EQ(seen.defaultButton, "Replace");
    EXPECT_EQ(seen.text, "Replace the data file?");
    EXPECT_EQ(seen.informative, "This cannot be undone.");
    // With no parent the box blocks the whole application; a message with a parent blocks just
    // that parent's window, as a later test checks.
    EXPECT_EQ(seen.modality, Qt::ApplicationModal);
    EXPECT_FALSE(seen.hasParent);

    driver.next(capture);
    service.ask(message("Keep", ""));
    EXPECT_EQ(seen.buttons, (QStringList{"Keep", "Replace"}));

    driver.next(capture);
    service.ask(message("", "Merge"));
    EXPECT_EQ(seen.buttons, (QStringList{"Merge", "Replace"}));

    // An empty action caption still gives a visible action button.
    DialogService::Message empty = message("Keep", "");
    empty.actionCaption.clear();
    driver.next(capture);
    service.ask(empty);
    // The empty caption sorts before "Keep", so it comes first.
    EXPECT_EQ(seen.buttons, (QStringList{"", "Keep"}));
}

TEST_F(QtDialogServiceTest, MapsEachIconAndLeavesTheBoxDefaultForDefault) {
    // None and Default both end at NoIcon: the first asks for it, and the second leaves the box as
    // it was made, which for a new QMessageBox is no icon.
    const std::pair<DialogService::Icon, QMessageBox::Icon> cases[] = {
        {DialogService::Icon::Stop, QMessageBox::Critical},
        {DialogService::Icon::Note, QMessageBox::Information},
        {DialogService::Icon::Caution, QMessageBox::Warning},
        {DialogService::Icon::None, QMessageBox::NoIcon},
        {DialogService::Icon::Question, QMessageBox::Question},
        {DialogService::Icon::Default, QMessageBox::NoIcon},
    };
    for (const auto& [icon, expected] : cases) {
        // NoIcon has the value 0, so a zero start could pass for a real answer. The value -1 is no
        // icon at all and fails if the step does not run.
        QMessageBox::Icon shown = QMessageBox::Icon(-1);
        driver.next([&shown](QWidget* modal) {
            shown = asBox(modal)->icon();
            modal->close();
        });
        DialogService::Message m = message("", "");
        m.icon = icon;
        service.ask(m);
        EXPECT_EQ(shown, expected) << int(icon);
    }
}

TEST_F(QtDialogServiceTest, ShowsMarkupInTheTextsAsItStands) {
    // Both formats start as RichText, so the test also fails if the step does not run or finds no
    // label with the explanation.
    Qt::TextFormat textFormat = Qt::RichText;
    Qt::TextFormat informativeFormat = Qt::RichText;
    driver.next([&](QWidget* modal) {
        QMessageBox* box = asBox(modal);
        textFormat = box->textFormat();
        // QMessageBox has no getter for the format of its informative text, so the format is read
        // from the label that shows it, found by its unchanged text.
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->text() == "<a href=\"x\">second</a>")
                informativeFormat = label->textFormat();
        box->close();
    });
    DialogService::Message m = message("", "");
    // Both texts look like markup to Qt's automatic detection, which would show bold type and a
    // link; only an explicit plain format keeps the tags visible.
    m.message = "<b>first</b>";
    m.explanation = "<a href=\"x\">second</a>";
    service.ask(m);
    EXPECT_EQ(textFormat, Qt::PlainText);
    EXPECT_EQ(informativeFormat, Qt::PlainText);
}

// The message names a field two levels below the window. The box must belong to the top-level
// window, not to the field or the panel, and must block that window alone.
TEST_F(QtDialogServiceTest, IsModalWithinTheTopLevelWindowThatHoldsTheParent) {
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* field = new QWidget(panel);
    window.show();

    QWidget* boxParent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    driver.next([&](QWidget* modal) {
        boxParent = modal->parentWidget();
        modality = modal->windowModality();
        modal->close();
    });
    DialogService::Message m = message("", "");
    m.parent = field;
    service.ask(m);
    EXPECT_EQ(boxParent, &window);
    EXPECT_EQ(modality, Qt::WindowModal);
}

TEST_F(QtDialogServiceTest, SurvivesItsParentWindowClosingUnderIt) {
    // Made on the heap because the step below deletes it while ask() is still running.
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // The box is a child of this window and is destroyed with it, in the middle of its own event
    // loop. No button was pressed, so ask() has to come back with kNoButton.
    driver.next([window](QWidget*) { delete window; });
    DialogService::Message m = message("Keep", "");
    m.parent = window;
    EXPECT_EQ(service.ask(m), DialogService::kNoButton);
}

// showPlain() gives no result to compare, so the test looks only at what the box showed before OK
// was clicked.
TEST_F(QtDialogServiceTest, PlainBoxHasOneOkButtonAndItsText) {
    QStringList buttons;
    QString text;
    Qt::WindowModality modality = Qt::NonModal;
    driver.next([&](QWidget* modal) {
        QMessageBox* box = asBox(modal);
        buttons = visibleButtonTexts(box);
        text = box->text();
        modality = box->windowModality();
        buttonWithText(box, "OK")->click();
    });
    service.showPlain("Export finished");
    EXPECT_EQ(buttons, QStringList{"OK"});
    EXPECT_EQ(text, "Export finished");
    EXPECT_EQ(modality, Qt::ApplicationModal);
}

TEST_F(QtDialogServiceTest, AskFromAWorkerThreadShowsTheBoxOnTheMainThread) {
    QThread* boxThread = nullptr;
    driver.next([&](QWidget* modal) {
        // The step runs on the thread that shows the box, so this records where the box lives.
        boxThread = QThread::currentThread();
        buttonWithText(asBox(modal), "Keep")->click();
    });
    // Atomic because the worker writes it while this thread runs the loop.
    std::atomic<int> result{-1};
    QEventLoop loop;
    std::thread worker([&] {
        result = service.ask(message("Keep", ""));
        // Queued to the thread that owns the loop, so the quit waits for exec() even if the worker
        // were done before it began.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The worker waits in ask() for this thread to show the box, so the loop runs until the
    // worker is done: a loop that quit early would leave the join below waiting for ever. A
    // worker still waiting at the limit ends the run at once; the limit fires inside the box's
    // own loop as well.
    QTimer hang;
    hang.setSingleShot(true);
    QObject::connect(&hang, &QTimer::timeout,
                     [] { qFatal("ask() from a worker thread did not return within its limit"); });
    hang.start(TimeRoom::ms(5000));
    loop.exec();
    hang.stop();
    // The quit was the worker's last statement, so the join has next to nothing left to wait for.
    worker.join();
    EXPECT_EQ(result.load(), DialogService::kCancel);
    EXPECT_EQ(boxThread, qApp->thread());
}

TEST_F(QtDialogServiceTest, SelfClosingBoxIsOpenedAndTheCallerNeverWaits) {
    // On the main thread the callback has already run when the call returns, so the record is
    // checked without running an event loop.
    service.showSelfClosing("Tunnel error", "Connection refused", 60);
    ASSERT_EQ(selfClosing.size(), 1u);
    EXPECT_EQ(selfClosing[0].header, "Tunnel error");
    EXPECT_EQ(selfClosing[0].message, "Connection refused");
    EXPECT_EQ(selfClosing[0].seconds, 60);

    // The main thread is busy joining: a caller that waited for it would never return.
    std::thread worker([this] { service.showSelfClosing("Mail error", "Timed out", 90); });
    worker.join();
    // The worker's message reaches the callback through the main thread's event loop. This macro
    // keeps that loop running until the second record arrives or the time is up.
    QTRY_COMPARE_WITH_TIMEOUT(int(selfClosing.size()), 2, TimeRoom::ms(2000));
    EXPECT_EQ(selfClosing[1].header, "Mail error");
    EXPECT_TRUE(selfClosing[1].onMainThread);
}

class QtDialogServiceFiles : public QtDialogServiceTest {
protected:
    QTemporaryDir dir;
    // Creates the file empty and returns its path. It has to exist because a dialog for opening
    // does not accept a name with no file behind it.
    QString existing() const {
        const QString path = dir.filePath("recipients.csv");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }
};

TEST_F(QtDialogServiceFiles, OpenGivesTheChosenFileOrEmptyWhenCancelled) {
    const QString path = existing();
    QString caption;
    driver.next([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        dialog->setDirectory(dir.path());
        dialog->selectFile(path);
        // QFileDialog makes accept() protected, so the call goes through QDialog, where it is
        // public. The function is virtual, so the file dialog's own checks still run.
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(service.openFileName(nullptr, "Import", "text/csv (*.csv)"), path);
    EXPECT_EQ(caption, "Import");

    driver.next([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    // QString() also compares equal to an empty string, so the check accepts a null or an empty
    // result.
    EXPECT_EQ(service.openFileName(nullptr, "Import", "text/csv (*.csv)"), QString());
}

TEST_F(QtDialogServiceFiles, SaveOffersTheSuggestedName) {
    // The file is never created, so there is nothing to overwrite and accept() raises no question
    // of its own.
    const QString suggested = dir.filePath("settings.txt");
    QStringList selected;
    driver.next([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // Read before accepting, with nothing selected by the test, so it shows the name the
        // service put there.
        selected = dialog->selectedFiles();
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(service.saveFileName(nullptr, "Export", suggested, "text/plain (*.txt)"), suggested);
    EXPECT_EQ(selected, QStringList{suggested});
}
TEST_F(QtDialogServiceFiles, AFileRequestShowsItsTitlePromptFolderAndCaptions) {
    const QString path = existing();
    DialogService::FileRequest request;
    request.title = "Select File";
    request.prompt = "Find the User Profiles File";
    request.initialFolder = dir.path();
    request.filter = "text/csv (*.csv)";
    request.actionCaption = "Select";
    request.cancelCaption = "Cancel";
    QString title, folder, accept, reject;
    QStringList labels;
    driver.next([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        folder = dialog->directory().absolutePath();
        accept = dialog->labelText(QFileDialog::Accept);
        reject = dialog->labelText(QFileDialog::Reject);
        // The prompt has no getter on the dialog, so the texts of all labels are gathered and the
        // prompt is looked for among them.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            labels << label->text();
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(service.openFile(request), path);
    EXPECT_EQ(title, "Select File");
    // Both sides go through absolutePath(), so the two paths are compared in the same form.
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(accept, "Select");
    EXPECT_EQ(reject, "Cancel");
    EXPECT_TRUE(labels.contains("Find the User Profiles File")) << labels.join(", ").toStdString();

    // The same request now serves for saving. Its initial folder still applies, so the bare name
    // "profiles.csv" must come back as a full path inside dir.
    request.suggestedName = "profiles.csv";
    QStringList selected;
    driver.next([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        selected = dialog->selectedFiles();
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(service.saveFile(request), dir.filePath("profiles.csv"));
    EXPECT_EQ(selected, QStringList{dir.filePath("profiles.csv")});
}

// The data folder holds the live data file: a dialog never opens there, whatever it is
// asked, and the folder a user chose a file in is where the next one opens.
class QtDialogServiceFolders : public QtDialogServiceTest {
protected:
    // The home member is already built when this body asks for the data folder. Making the path
    // down to "sub" creates the data folder as well.
    QtDialogServiceFolders() { QDir().mkpath(DataPaths::dataFolder() + QStringLiteral("/sub")); }
    // The working directory belongs to the whole process, so it is put back for later tests. This
    // happens before the members, and with them the temporary folders, are destroyed.
    ~QtDialogServiceFolders() override { QDir::setCurrent(previousCurrent); }

    // The folder the next dialog opens in; the dialog is cancelled.
    QString startedIn(const DialogService::FileRequest& request, bool save) {
        QString folder;
        driver.next([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            // Read before the dialog is cancelled. If no file dialog came up, the result stays
            // empty.
            folder = dialog->directory().absolutePath();
            dialog->reject();
        });
        if (save)
            service.saveFile(request);
        else
            service.openFile(request);
        return folder;
    }

    TempDataHome home;
    QTemporaryDir chosen;
    // Taken while the fixture is built, before a test can change the working directory.
    const QString previousCurrent = QDir::currentPath();
};

TEST_F(QtDialogServiceFolders, NeverStartsInTheDataFolder) {
    const QString data = DataPaths::dataFolder();
    // Covers the data folder itself, a folder below it and no folder at all, each for opening and
    // for saving.
    for (const QString& requested : {data, data + QStringLiteral("/sub"), QString()}) {
        // A dialog asked for no folder would otherwise open in the working directory.
        QDir::setCurrent(data);
        DialogService::FileRequest request;
        request.initialFolder = requested;
        for (const bool save : {false, true}) {
            const QString folder = startedIn(request, save);
            EXPECT_FALSE(FileDialogFolder::inDataFolder(folder)) << requested.toStdString();
            // Being outside the data folder is not enough: the dialog must open exactly where
            // FileDialogFolder::start() points.
            EXPECT_EQ(folder, QDir(FileDialogFolder::start()).absolutePath()) << requested.toStdString();
        }
    }
}

// A user who walks into the data folder and picks the live data file (or anything beside it),
// or picks a second name of it in another folder, is told no and stays in the dialog:
// importing or exporting it would open it outside SQLite.
TEST_F(QtDialogServiceFolders, AFileInTheDataFolderIsRefusedAndTheDialogStaysOpen) {
    const QString live = DataPaths::dataFolder() + QStringLiteral("/Fulgara Data.sqlite");
    QFile(live).open(QIODevice::WriteOnly);
    const QString linked = chosen.filePath(QStringLiteral("report.csv"));
    // A hard link is a second name for the same file, and nothing in its path leads to the data
    // folder, so comparing paths alone would let it through. link() works only within one file
    // system, so both folders must be on the same one.
    ASSERT_EQ(::link(QFile::encodeName(live).constData(), QFile::encodeName(linked).constData()), 0);
    // Four rounds: opening and saving, each with the file's own name and with its linked name.
    for (const bool save : {false, true}) {
        for (const QString& picked : {live, linked}) {
            SCOPED_TRACE(picked.toStdString());
            QString refusal;
            bool stillOpen = false;
            driver.next([&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                ASSERT_NE(dialog, nullptr);
                dialog->setDirectory(QFileInfo(picked).path());
                dialog->selectFile(picked);
                // Outside the driver's own step: the refusal is a modal box the driver answers.
                QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
            });
            // The second of three steps for a single service call: the dialog accepts the file,
            // this box refuses it, and the dialog is met once more.
            driver.next([&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_NE(box, nullptr);
                refusal = box->text();
                EXPECT_EQ(box->icon(), QMessageBox::Warning);
                box->buttons().first()->click();
            });
            driver.next([&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                // Meeting a file dialog again after the refusal shows that the user was led back
                // to it.
                stillOpen = dialog != nullptr;
                // Closing chooses nothing, which lets the service call return its empty result.
                modal->close();
            });
            const QString result = save ? service.saveFile({}) : service.openFile({});
            EXPECT_EQ(result, QString()) << (save ? "save" : "open");
            EXPECT_EQ(refusal, QStringLiteral("The data folder cannot be used here."));
            EXPECT_TRUE(stillOpen);
        }
    }
}

TEST_F(QtDialogServiceFolders, TheNextDialogOpensWhereTheUserChoseAFile) {
    const QString file = chosen.filePath(QStringLiteral("recipients.csv"));
    QFile(file).open(QIODevice::WriteOnly);
    driver.next([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // The request names no folder, so the remembered one can come only from the file chosen
        // here.
        dialog->setDirectory(chosen.path());
        dialog->selectFile(file);
        static_cast<QDialog*>(dialog)->accept();
    });
    // An ASSERT, because the check below means nothing unless a file was really chosen.
    ASSERT_EQ(service.openFile({}), file);

    // The file was chosen in a dialog for opening and this one is for saving, so both kinds must
    // share the remembered folder.
    EXPECT_EQ(startedIn({}, true), QDir(chosen.path()).absolutePath());
}
} // namespace
