// The history reset behind the title line's button.
#include "ui/main/ccReport.h"

#include "app/controls/EventGuard.h"
#include "core/RuntimeException.h"
#include "core/modGlobals.h"
#include "app/shell/App.h"
#include "app/shell/PXR_clsBugReporter.h"
#include "datafile/clsT_Mode.h"
#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "monitor/clsModeController.h"
#include "monitor/clsModeControllerCaution.h"
#include "monitor/clsModeControllerWarning.h"
#include "monitor/itrMain.h"
#include "platform/Clock.h"
#include "records/Database.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"
#include "strings/SupportAddress.h"
#include "strings/mStrings.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {
constexpr int kResetAnswer = 2;
constexpr qint64 kModes[] = {1, 2, 3};

// The wait cursor and the resetting flag, both put back however the work ends.
class ResettingScope {
public:
    ResettingScope() {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        modGlobals::bResettingSystem = true;
    }
    ~ResettingScope() {
        modGlobals::bResettingSystem = false;
        QApplication::restoreOverrideCursor();
    }
    ResettingScope(const ResettingScope&) = delete;
    ResettingScope& operator=(const ResettingScope&) = delete;
};

// A period-id key as stored: none when the key has no row (the reading accessors would
// store a default, which must not happen before the deletion decides what stays).
std::optional<qint64> storedPeriodId(const QString& key, const QString& location) {
    auto db = gDataFile::gDB();
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
        *checked(db.get(), "gDataFile.gDB"),
        QStringLiteral("SELECT VarValue FROM t_settings WHERE VarName = ? AND Location = ?"),
        {key, location});
    if (rs.AfterLastRow())
        return std::nullopt;
    return gDataFile::clsT_Settings::IntegerFromText(rs.StringValue(1));
}

QString describe(const std::exception& error) {
    if (const auto* rt = dynamic_cast<const RuntimeException*>(&error))
        return rt->className() + QStringLiteral(": ") + rt->Message();
    return QString::fromUtf8(error.what());
}
} // namespace

void ccReport::cSimpleButton1_Action() {
    EventGuard::run([this] { HandleReset(); });
}

void ccReport::HandleReset() {
    // A reset already under way (its dialog or the host's restart may run the event loop)
    // is not started a second time; a host that has not started has nothing to reset.
    if (mResetRunning || !moMain || !moMain->GetSysSettings())
        return;
    mResetRunning = true;
    struct RunningFlag {
        bool& flag;
        ~RunningFlag() { flag = false; }
    } running{mResetRunning};

    const QString message = mStrings::Confirm_Reset();
    const QString explanation = mStrings::Are_you_sure_you_want_to();
    const QString cancelText = mStrings::Cancel();
    const QString resetText = mStrings::Reset();
    // The destructive choice sits on the cancel button, so Enter stays on "Cancel"; Escape
    // and closing the box give 0 and change nothing.
    const int answer = modGlobals::Alert(modGlobals::AlertTypes::Question, message, explanation, cancelText,
                                         resetText, QString(), window());
    if (answer != kResetAnswer)
        return;

    QString failure;
    {
        ResettingScope scope;
        try {
            ResetWork();
        } catch (const std::exception& error) {
            failure = describe(error);
        } catch (...) {
            failure = QStringLiteral("unknown exception");
        }
    }
    if (!failure.isEmpty())
        ReportResetFailure(failure);
}

void ccReport::ResetWork() {
    const QString location = moMain->Location();
    const QDateTime resetTime = Clock::currentDateTime();

    // The keys are read before the deletion: afterwards a deleted key and a key that was
    // never written look the same.
    std::optional<qint64> periodIds[3];
    for (int i = 0; i < 3; ++i)
        periodIds[i] = storedPeriodId(clsModeController::KeysOf(kModes[i]).periodId, location);

    gDataFile::DeleteAllDemoData();

    // No key may name a row that is gone, and no period may stay open with no key left to
    // close it: the restored controllers would otherwise hold a missing row or never end one.
    for (int i = 0; i < 3; ++i) {
        const qint64 id = periodIds[i].value_or(0);
        if (id < 1)
            continue;
        const QString key = clsModeController::KeysOf(kModes[i]).periodId;
        const bool keyKept = storedPeriodId(key, location).has_value();
        auto row = gDataFile::clsT_Mode::Find(location, id);
        if (!row) {
            if (keyKept)
                gDataFile::clsT_Settings::setIntegerValue(key, location, 0);
        } else if (!keyKept && !row->dtmstop.isValid()) {
            const QDateTime stop = row->dtmstart.isValid() ? std::max(resetTime, row->dtmstart) : resetTime;
            row->dtmstop = stop;
            row->CalcDuration();
            row->Save();
        }
    }

    if (clsModeController* alarm = moMain->GetAlarmController())
        alarm->Reset();
    if (clsModeController* warning = moMain->GetWarningController())
        warning->Reset();
    if (clsModeController* caution = moMain->GetCautionController())
        caution->Reset();

    moMain->Initialize(false);
    moMain->RefreshSettings(false);
}

void ccReport::ReportResetFailure(const QString& description) {
    try {
        PXR_clsBugReporter reporter;
        reporter.sCompanyName = App::CompanyName();
        reporter.sProductName = App::PackageInfo();
        reporter.sEmailAddress = QString::fromLatin1(kSupportEmailAddress);
        reporter.Report(Reset_Failed(), description, QString());
    } catch (...) {
        std::fprintf(stderr, "%s %s\n", qPrintable(Reset_Failed()), qPrintable(description));
    }
    modGlobals::Alert(modGlobals::AlertTypes::Stop, Reset_Failed(), description, mStrings::OK(), QString(),
                      QString());
}
