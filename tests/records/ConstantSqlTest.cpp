/*
 * Pins down at compile time which arguments can build a ConstantSql: of the types tried, only a
 * const char array, the type of a string literal. The run-time test checks that the text arrives
 * unchanged and joins with +.
 */
#include "records/ConstantSql.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

using PXR_ActiveRecord::ConstantSql;

namespace {

// Forwarding keeps an array an array; decayed to a pointer, a literal would look like any run-time
// text.
template <class T>
concept MakesConstantSql = requires(T&& text) {
    ConstantSql(std::forward<T>(text));
};

// Only what the program wrote into its own source becomes SQL text.
static_assert(MakesConstantSql<const char (&)[8]>);
static_assert(!MakesConstantSql<char (&)[8]>, "a mutable array can be filled at run time");
static_assert(!MakesConstantSql<char (&&)[8]>);
static_assert(!MakesConstantSql<const char*>);
static_assert(!MakesConstantSql<char*>);
static_assert(!MakesConstantSql<QString>);
static_assert(!MakesConstantSql<std::string>);
static_assert(!MakesConstantSql<std::string_view>);
static_assert(!MakesConstantSql<QByteArray>);

TEST(ConstantSql, KeepsTheLiteralAndJoinsConstants) {
    EXPECT_TRUE(ConstantSql().IsEmpty());
    EXPECT_TRUE(ConstantSql("").IsEmpty());
    EXPECT_EQ(ConstantSql("a=?").ToString(), "a=?");
    const ConstantSql joined = ConstantSql("a=?") + ConstantSql(" AND ") + ConstantSql("b=?");
    EXPECT_EQ(joined.ToString(), "a=? AND b=?");
    // The accented letter is two bytes, so this fails if the literal is read as Latin-1.
    EXPECT_EQ(ConstantSql("caf\xc3\xa9=?").ToString(), QString::fromUtf8("caf\xc3\xa9=?"));
}

} // namespace
