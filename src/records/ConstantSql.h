#pragma once

#include <QString>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace PXR_ActiveRecord {

// A piece of SQL that the program itself wrote: made only from string literals (checked
// when compiling) and joins of such pieces. Conditions and orders of record queries take
// this type, so no stored or typed text can become SQL; values go to "?" placeholders.
class ConstantSql {
public:
    constexpr ConstantSql() = default;
    // The text is read here, while compiling: that fails for an array that can change at run
    // time even when it is passed as const, and for a text cut short by a NUL.
    template <std::size_t N> consteval ConstantSql(const char (&text)[N]) : mView(text, N - 1) {
        if (text[N - 1] != '\0')
            throw "an SQL constant is a string literal";
        for (std::size_t i = 0; i + 1 < N; ++i)
            if (text[i] == '\0')
                throw "an SQL constant may not hold a NUL character";
    }
    // A mutable array could be filled with stored or typed text.
    template <std::size_t N> ConstantSql(char (&text)[N]) = delete;
    template <std::size_t N> ConstantSql(char (&&text)[N]) = delete;

    bool IsEmpty() const { return mView.empty(); }
    QString ToString() const { return QString::fromUtf8(mView.data(), qsizetype(mView.size())); }

    friend ConstantSql operator+(const ConstantSql& a, const ConstantSql& b) {
        ConstantSql joined;
        joined.mOwned = std::make_shared<const std::string>(std::string(a.mView) + std::string(b.mView));
        joined.mView = *joined.mOwned;
        return joined;
    }

private:
    std::shared_ptr<const std::string> mOwned;
    std::string_view mView;
};

} // namespace PXR_ActiveRecord
