#include "datafile/RecipientProfileClipboard.h"

#include "datafile/RecipientJSON.h"
#include "datafile/clsT_UserProfile.h"

#include <QMimeData>

namespace gDataFile::RecipientProfileClipboard {

namespace {
QString MimeType() {
    return QString::fromLatin1(kMimeType);
}
} // namespace

std::unique_ptr<QMimeData> MimeDataFor(const clsT_UserProfile& recipient) {
    auto data = std::make_unique<QMimeData>();
    data->setData(MimeType(), recipient.CopyProfile().toUtf8());
    return data;
}

bool HasProfile(const QMimeData* data) {
    return data && data->hasFormat(MimeType());
}

bool ApplyTo(const QMimeData* data, clsT_UserProfile& recipient) {
    if (!HasProfile(data))
        return false;
    const QString text = QString::fromUtf8(data->data(MimeType()));
    // Any other program may put data of this type there: all of it is checked first.
    if (!RecipientJSON::ScheduleTextProblem(text).isEmpty())
        return false;
    recipient.ApplyProfile(text);
    return true;
}

} // namespace gDataFile::RecipientProfileClipboard
