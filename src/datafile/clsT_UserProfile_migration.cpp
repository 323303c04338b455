#include "datafile/clsT_UserProfile.h"

#include "prefs/Preferences.h"
#include "records/PXR_ActiveRecord_Context.h"

#include <QDebug>

#include <array>
#include <exception>

// Earlier releases kept one comma-separated address list per event in the preferences. They
// move into the recipients table once; the preference "ImportedEMailPrefs" records that.
//
// The rows live in the data file and the marker in the preferences file, and no single write
// covers both. The rows are committed first and the marker saved right after, so a crash can
// only fall between the two (with no address moved, nothing can be repeated and the marker
// waits for the next save of the preferences). The move is therefore made safe to repeat: it starts from the
// recipients already stored and only sets flags on them, so a second run after such a crash
// finds every address present with its flags set and stores nothing new. A failed run rolls
// back every row and forgets the recipients it made, so the next open stores them afresh.
// The recipients of a successful run stay in the working set until the next run.

namespace gDataFile {

namespace {

struct LegacyList {
    const char* key;
    bool clsT_UserProfile::*flag;
};

const std::array<LegacyList, 8>& LegacyLists() {
    using P = clsT_UserProfile;
    static const std::array<LegacyList, 8> lists{{
        {"RecipientsAlarmEnter", &P::bAlarmEnter},
        {"RecipientsWarningEnter", &P::bWarningEnter},
        {"RecipientsCautionEnter", &P::bCautionEnter},
        {"RecipientsAlarmExit", &P::bAlarmExit},
        {"RecipientsWarningExit", &P::bWarningExit},
        {"RecipientsCautionExit", &P::bCautionExit},
        {"RecipientsSystemFailure", &P::bFailureEnter},
        {"RecipientsFailRecovery", &P::bFailureExit},
    }};
    return lists;
}

const QString kMarker = QStringLiteral("ImportedEMailPrefs");

UserProfiles& WorkingSet() {
    static UserProfiles set;
    return set;
}

clsT_UserProfile* FindInWorkingSet(const QString& address) {
    for (const auto& profile : WorkingSet()) {
        if (profile->sEmail.compare(address, Qt::CaseInsensitive) == 0)
            return profile.get();
    }
    return nullptr;
}

// The stored recipients join the working set, so that an address already in the table gets
// its flags there instead of a second row.
void AdoptStoredRecipients() {
    for (auto& stored : clsT_UserProfile::List()) {
        if (!FindInWorkingSet(stored->sEmail))
            WorkingSet().push_back(std::move(stored));
    }
}

// The number of addresses the list names.
qint64 MoveList(const LegacyList& list) {
    const QString addresses = Preferences::StringValue(QString::fromLatin1(list.key), QString());
    qint64 moved = 0;
    for (const QString& piece : addresses.split(QLatin1Char(','))) {
        if (piece.trimmed().isEmpty())
            continue;
        clsT_UserProfile* profile = clsT_UserProfile::GetImportEMail(piece);
        profile->*list.flag = true;
        profile->Save();
        ++moved;
    }
    return moved;
}

} // namespace

clsT_UserProfile* clsT_UserProfile::GetImportEMail(const QString& address) {
    if (clsT_UserProfile* known = FindInWorkingSet(address))
        return known;
    auto profile = std::make_unique<clsT_UserProfile>();
    profile->bAlarmEnter = profile->bAlarmExit = false;
    profile->bWarningEnter = profile->bWarningExit = false;
    profile->bCautionEnter = profile->bCautionExit = false;
    profile->bFailureEnter = profile->bFailureExit = false;
    profile->sEmail = address;
    WorkingSet().push_back(std::move(profile));
    return WorkingSet().back().get();
}

const UserProfiles& clsT_UserProfile::aroUserProfiles() {
    return WorkingSet();
}

void clsT_UserProfile::ImportUserPreferences() {
    if (Preferences::BooleanValue(kMarker, false))
        return;
    qint64 moved = 0;
    PXR_ActiveRecord::BeginTransaction();
    try {
        // Each run starts from the table alone: recipients of an earlier run may belong to
        // another data file, or to rows a rollback undid.
        WorkingSet().clear();
        AdoptStoredRecipients();
        for (const LegacyList& list : LegacyLists())
            moved += MoveList(list);
        PXR_ActiveRecord::CommitTransaction();
    } catch (const std::exception& error) {
        // The next open tries again; until then the program runs without the old lists.
        PXR_ActiveRecord::RollbackTransaction();
        WorkingSet().clear();
        qWarning("Moving the old recipient lists failed: %s", error.what());
        return;
    }
    Preferences::setBooleanValue(kMarker, true);
    // With nothing moved there is nothing to repeat, so the marker can wait for the next save.
    if (moved > 0)
        Preferences::Save();
}

} // namespace gDataFile
