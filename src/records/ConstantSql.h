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
    template <std::size_t N> consteval ConstantSql(const char (&text)[N]) : mView(text, N - 1) {}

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
