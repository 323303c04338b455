/*
 * Checks the filter strings offered to file dialogs and that repeated calls give the same type
 * object.
 */
#include "app/controls/FileTypes1.h"

#include <gtest/gtest.h>

namespace {
TEST(FileTypes1, FiltersOfTheDialogs) {
    EXPECT_EQ(FileTypes1::Text().filter(), "text/plain (*.txt)");
    EXPECT_EQ(FileTypes1::ApplicationVndMsExcel().filter(), "text/csv (*.csv)");
    EXPECT_EQ(FileTypes1::Rtf().filter(), "application/rtf (*.rtf)");
    // The entry for all types together comes first, its patterns separated by blanks; ";;"
    // separates the entries.
    EXPECT_EQ(FileTypes1::All(),
              "text/plain;application/rtf;text/csv (*.txt *.rtf *.csv);;text/plain (*.txt);;"
              "application/rtf (*.rtf);;text/csv (*.csv)");
}

TEST(FileTypes1, TypesAreMadeOnce) {
    EXPECT_EQ(&FileTypes1::Text(), &FileTypes1::Text());
    EXPECT_TRUE(FileTypes1::ApplicationVndMsExcel().Imported);
    EXPECT_FALSE(FileTypes1::Text().Imported);
}
} // namespace
