#pragma once

#include "strings/Localized.h"

#include <gtest/gtest.h>

// Every test starts and ends with an empty translation store and the default language.
class LocalizedStoreTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

private:
    static void reset() {
        LocalizedStrings::clearTranslations();
        LocalizedStrings::setCurrentLanguage({});
    }
};
