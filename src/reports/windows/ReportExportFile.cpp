#include "reports/windows/ReportExportFile.h"

#include "core/RuntimeException.h"
#include "core/modGlobals_time.h"
#include "datafile/clsT_Comm_shared.h"
#include "records/UnreadableRows.h"
#include "reports/cReport_CommLog.h"
#include "reports/windows/ReportModeRows.h"
#include "reports/windows/ReportQueries.h"
#include "strings/Localized.h"
#include "strings/mStrings.h"

#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

#include <cerrno>

#include <algorithm>

namespace ReportExportFile {
namespace {

using Status = Outcome::Status;

// Lines are gathered and handed to the file in blocks of about this size.
constexpr qsizetype kBlockBytes = 256 * 1024;

Outcome Make(Status status, const QString& path, const QString& reason = {}) {
    Outcome outcome;
    outcome.status = status;
    outcome.path = path;
    outcome.reason = reason;
    return outcome;
}

// True when the folder of `path` keeps new files out by its permissions or its flags, as opposed
// to a full or read-only disk, where rewriting the chosen file in place could only lose it.
bool FolderRefusesNewFiles(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return ::access(folder.constData(), W_OK) != 0 && (errno == EACCES || errno == EPERM);
}

// One export file: the lines go to a file beside the chosen one, which takes the chosen
// one's place only on Finish. Whatever ends it early (a failed write, a stop, an exception)
// discards that file and leaves the chosen one as it was. Only where the folder takes no new
// file is an existing chosen file rewritten in place.
class TsvWriter {
public:
    explicit TsvWriter(const QString& path) : mSave(path), mDirect(path) {
        mBlock.reserve(kBlockBytes + 4096);
        if (mSave.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            mDevice = &mSave;
        } else if (QFileInfo::exists(path) && FolderRefusesNewFiles(path)) {
            if (mDirect.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
                mDevice = &mDirect;
            else
                mOpenError = mDirect.errorString();
        } else {
            mOpenError = mSave.errorString();
        }
    }
    ~TsvWriter() {
        if (mDevice == &mSave && !mCommitted)
            mSave.cancelWriting();
    }
    TsvWriter(const TsvWriter&) = delete;
    TsvWriter& operator=(const TsvWriter&) = delete;

    bool Opened() const { return mDevice != nullptr; }
    QString ErrorString() const { return mDevice ? mDevice->errorString() : mOpenError; }

    // The separator before every cell but a line's first.
    void Cell(QByteArrayView utf8) {
        if (mCellsInLine++ > 0)
            mBlock.append('\t');
        AppendFlat(utf8);
    }
    void Cell(const QString& text) { Cell(QByteArrayView(text.toUtf8())); }

    // False when the block could not be written.
    bool EndLine() {
        mBlock.append("\r\n", 2);
        mCellsInLine = 0;
        return mBlock.size() < kBlockBytes || WriteBlock();
    }

    // False when the last block or the commit failed.
    bool Finish() {
        if (!WriteBlock())
            return false;
        if (mDevice == &mSave) {
            mCommitted = mSave.commit();
            return mCommitted;
        }
        const bool flushed = mDirect.flush();
        mDirect.close();
        return flushed && mDirect.error() == QFileDevice::NoError;
    }

private:
    // A TAB, CR, LF or CR LF inside a cell would break the row's shape: each becomes one blank.
    // These bytes never occur inside a multi-byte UTF-8 sequence, so bytes can be scanned.
    void AppendFlat(QByteArrayView utf8) {
        const char* p = utf8.data();
        const char* end = p + utf8.size();
        const auto special = [](char c) {
            return c == '\t' || c == '\r' || c == '\n';
        };
        while (p != end) {
            const char* stop = std::find_if(p, end, special);
            mBlock.append(p, stop - p);
            if (stop == end)
                break;
            mBlock.append(' ');
            p = stop + 1;
            if (*stop == '\r' && p != end && *p == '\n')
                ++p;
        }
    }

    bool WriteBlock() {
        if (mBlock.isEmpty())
            return true;
        const bool whole = mDevice->write(mBlock) == mBlock.size();
        mBlock.truncate(0);
        return whole;
    }

    QSaveFile mSave;
    QFile mDirect;
    QFileDevice* mDevice = nullptr;
    QString mOpenError;
    QByteArray mBlock;
    int mCellsInLine = 0;
    bool mCommitted = false;
};

// Writes the lines one at a time; `line(writer)` writes one row's cells and returns false
// after the last row. The header is written first.
template <class Header, class Line>
Outcome WriteLines(const QString& path, const GoOn& goOn, Header header, Line line) {
    TsvWriter writer(path);
    if (!writer.Opened())
        return Make(Status::CannotCreate, path, writer.ErrorString());
    header(writer);
    if (!writer.EndLine())
        return Make(Status::WriteFailed, path, writer.ErrorString());
    for (;;) {
        if (goOn && !goOn())
            return Make(Status::Stopped, path);
        if (!line(writer))
            break;
        if (!writer.EndLine())
            return Make(Status::WriteFailed, path, writer.ErrorString());
    }
    if (!writer.Finish())
        return Make(Status::WriteFailed, path, writer.ErrorString());
    return Make(Status::Written, path);
}

ReportQueries::RecordKind RecordKindOf(Kind kind) {
    switch (kind) {
    case Kind::CommLog:
        return ReportQueries::RecordKind::CommLog;
    case Kind::EMailLog:
        return ReportQueries::RecordKind::EMailLog;
    case Kind::TransitionLog:
        return ReportQueries::RecordKind::TransitionLog;
    case Kind::SystemSettings:
        return ReportQueries::RecordKind::SystemSettings;
    default:
        return ReportQueries::RecordKind::ErrorLog;
    }
}

QString EndCell(const clsReportModeData& row) {
    if (row.bFlash || !row.dtmEnd || !row.dtmEnd->isValid())
        return {};
    return ReportQueries::ShortDateTime(*row.dtmEnd);
}

} // namespace

std::optional<Kind> KindForReportName(const QString& reportName) {
    // The list rows' texts, in the order the export dispatch compares them.
    const std::pair<QString, Kind> names[] = {
        {Localized(QStringLiteral("winReports.ModeReport"), QStringLiteral("Mode Report")), Kind::ModeReport},
        {mStrings::Error_Log(), Kind::ErrorLog},
        {Localized(QStringLiteral("winReports.RawCommLog"), QStringLiteral("Raw Comm Log")), Kind::CommLog},
        {Localized(QStringLiteral("winReports.Total_Minutes_in_Mode"),
                   QStringLiteral("Total Minutes in Mode")),
         Kind::MinutesInMode},
        {Localized(QStringLiteral("winReports.Flash_Counts"), QStringLiteral("Flash Counts")),
         Kind::FlashCounts},
        {Localized(QStringLiteral("winReports.Transition_Report"), QStringLiteral("Mode Change Report")),
         Kind::TransitionLog},
        {mStrings::System_Settings(), Kind::SystemSettings},
        {Localized(QStringLiteral("winReports.EMailReport"), QStringLiteral("Email Log")), Kind::EMailLog},
    };
    for (const auto& [name, kind] : names)
        if (reportName.compare(name, Qt::CaseInsensitive) == 0)
            return kind;
    return std::nullopt;
}

QString Outcome::MessageTitle() const {
    return status == Status::Written || status == Status::Stopped ? QString() : kCannotExport();
}

QString Outcome::MessageText() const {
    switch (status) {
    case Status::CannotCreate:
        return kCouldNotCreate();
    case Status::WriteFailed:
        return kExportNotWritten() + QLatin1Char('\n') + reason;
    case Status::QueryFailed:
        return reason;
    case Status::NoExport:
        return kOverviewHasNoExport();
    case Status::Written:
    case Status::Stopped:
        break;
    }
    return {};
}

Outcome Run(const Request& request, const GoOn& goOn) {
    const std::optional<Kind> kind = KindForReportName(request.reportName);
    if (!kind)
        return Make(Status::NoExport, request.fileName);
    try {
        switch (*kind) {
        case Kind::ModeReport: {
            const clsReportModeDataArray rows = ReportModeRows::Gather(request.start, request.end);
            return WriteModeRows(*rows, request.fileName, goOn);
        }
        case Kind::FlashCounts:
            return WriteDictionary(*kind, ReportQueries::FlashCounts(request.start, request.end),
                                   request.fileName, goOn);
        case Kind::MinutesInMode:
            return WriteDictionary(*kind, ReportQueries::TimeInMode(request.start, request.end),
                                   request.fileName, goOn);
        default: {
            RecordSet rs = ReportQueries::Select(RecordKindOf(*kind), request.start, request.end);
            return WriteRecordSet(*kind, rs, request.fileName, goOn);
        }
        }
    } catch (const RuntimeException& error) {
        // A select can fail while it steps as well as at its start; the file being written
        // has been discarded by then.
        return Make(Status::QueryFailed, request.fileName, error.Message());
    }
}

Outcome WriteRecordSet(Kind kind, RecordSet& rs, const QString& fileName, const GoOn& goOn) {
    const int columns = rs.FieldCount();
    const int msgColumn = kind == Kind::CommLog ? rs.FieldIndex(QStringLiteral("msg")) : 0;
    const auto header = [&](TsvWriter& writer) {
        if (kind == Kind::SystemSettings) {
            writer.Cell(mStrings::ID());
            writer.Cell(mStrings::Date_Time());
            writer.Cell(mStrings::Setting());
            return;
        }
        if (columns == 0) {
            // No row found: the statement names the columns.
            for (const QString& name : ReportQueries::ColumnNames(RecordKindOf(kind)))
                writer.Cell(name);
            return;
        }
        for (int column = 1; column <= columns; ++column)
            writer.Cell(rs.FieldName(column));
    };
    // A row with a value its column cannot hold is left out, as the printed report leaves it.
    const PXR_ActiveRecord::RowCheck check =
        ReportQueries::RowCheckOf(RecordKindOf(kind), *gDataFile::History::Connection());
    bool first = true;
    const auto line = [&](TsvWriter& writer) {
        if (!first)
            rs.MoveNext();
        first = false;
        while (!rs.AfterLastRow() && !check.Readable(rs))
            rs.MoveNext();
        if (rs.AfterLastRow())
            return false;
        for (int column = 1; column <= columns; ++column) {
            if (column == msgColumn)
                writer.Cell(CommLogCodeText(rs.StringValue(column)));
            else
                writer.Cell(rs.Utf8Value(column));
        }
        return true;
    };
    Outcome outcome = WriteLines(fileName, goOn, header, line);
    PXR_ActiveRecord::UnreadableRows::Tell();
    return outcome;
}

Outcome WriteDictionary(Kind kind, const cReportDictionary& data, const QString& fileName, const GoOn& goOn) {
    const auto header = [&](TsvWriter& writer) {
        if (kind == Kind::FlashCounts) {
            writer.Cell(mStrings::Flash_Type());
            writer.Cell(QByteArrayView("Count"));
        } else {
            writer.Cell(mStrings::Mode());
            writer.Cell(mStrings::TimeInMode());
        }
    };
    size_t next = 0;
    const auto line = [&](TsvWriter& writer) {
        if (next == data.size())
            return false;
        writer.Cell(data[next].first);
        writer.Cell(data[next].second);
        ++next;
        return true;
    };
    return WriteLines(fileName, goOn, header, line);
}

Outcome WriteModeRows(const std::vector<clsReportModeData>& rows, const QString& fileName, const GoOn& goOn) {
    const auto header = [](TsvWriter& writer) {
        writer.Cell(mStrings::Start());
        writer.Cell(mStrings::EndTime());
        writer.Cell(mStrings::Description());
        writer.Cell(mStrings::Duration());
    };
    size_t next = 0;
    const auto line = [&](TsvWriter& writer) {
        if (next == rows.size())
            return false;
        const clsReportModeData& row = rows[next++];
        writer.Cell(row.dtmStart.isValid() ? ReportQueries::ShortDateTime(row.dtmStart) : QString());
        writer.Cell(EndCell(row));
        writer.Cell(row.sDescription);
        writer.Cell(row.bFlash ? QString() : modGlobals::GetFormatSeconds(row.dDuration, true));
        return true;
    };
    return WriteLines(fileName, goOn, header, line);
}

QString CommLogCodeText(const QString& code) {
    // The printed log calls "UR" an alarm mode exit; the file keeps it as unrecognized data.
    const QString trimmed = code.trimmed();
    if (trimmed.compare(QLatin1String("UR"), Qt::CaseInsensitive) == 0)
        return mStrings::Unrecognized_Sensor_Data() + QLatin1Char(' ') + trimmed;
    return cReport_CommLog::CodeText(code);
}

QString kCannotExport() {
    return mStrings::Cannot_Export();
}

QString kCouldNotCreate() {
    return mStrings::Could_not_create_the_tex();
}

QString kExportNotWritten() {
    return Localized(QStringLiteral("winReports.kExportNotWritten"),
                     QStringLiteral("The export file could not be written."));
}

QString kOverviewHasNoExport() {
    return Localized(QStringLiteral("winReports.kOverviewHasNoExport"),
                     QStringLiteral("The Overview report has no export file."));
}

} // namespace ReportExportFile
