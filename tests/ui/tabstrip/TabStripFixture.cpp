/*
 * Builds captions and single-colour pictures of known size for the tab strip tests.
 */
#include "TabStripFixture.h"

#include "strings/mStrings.h"

QString TabStripTest::captionOfLength(int natural) {
    // The division rounds down: 87 gives 63 / 6 = 10 characters, whose tab is 84 long. Below 30
    // the caption is empty.
    return QString(qMax(0, (natural - 24) / 6), QLatin1Char('m'));
}

QStringList TabStripTest::nineCaptions() {
    return {mStrings::Alarm(),
            mStrings::AlarmExit(),
            mStrings::Warning(),
            mStrings::WarningExit(),
            mStrings::Caution(),
            mStrings::CautionExit(),
            mStrings::SystemFailureEnter(),
            mStrings::SystemFailureRecover(),
            mStrings::AlarmState()};
}

MaskedPicture TabStripTest::solid(int width, int height, QRgb colour) {
    MaskedPicture pic(width, height);
    pic.fillColour(colour);
    return pic;
}
