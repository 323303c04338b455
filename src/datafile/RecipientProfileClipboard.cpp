#include "datafile/RecipientProfileClipboard.h"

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
    recipient.ApplyProfile(QString::fromUtf8(data->data(MimeType())));
    return true;
}

} // namespace gDataFile::RecipientProfileClipboard
