#pragma once

#include "core/RuntimeException.h"
#include "datafile/clsActiveRecord.h"

#include <QList>
#include <QString>

#include <concepts>
#include <memory>
#include <type_traits>

namespace gDataFile {

// Named values kept per station location, every value held as text. The class-level
// accessors read a value with a default (storing the default when the name has no row yet)
// and write one; a name and a location key match byte for byte, letter case included.
class clsT_Settings : public clsActiveRecord {
    PXR_ACTIVE_RECORD(clsT_Settings, "gDataFile.clsT_Settings", gDataFile::clsActiveRecord)
public:
    // An integer field despite its prefix: rows of this class hold the text "False" here.
    qint64 bIsTest = 0;
    qint64 isettings_id = 0;
    QString sLocation;
    QString sVarName;
    QString sVarValue;

    static void DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_Settings>& f) {
        f.Add("b", "isTest", &clsT_Settings::bIsTest)
            .Add("i", "settings_id", &clsT_Settings::isettings_id)
            .Add("s", "Location", &clsT_Settings::sLocation)
            .Add("s", "VarName", &clsT_Settings::sVarName)
            .Add("s", "VarValue", &clsT_Settings::sVarValue);
    }

    // Reading forms take the location key; the controller forms below ask a controller for it.
    static bool BooleanValue(const QString& name, const QString& location, bool defaultValue);
    static qint64 IntegerValue(const QString& name, const QString& location, qint64 defaultValue);
    static double DoubleValue(const QString& name, const QString& location, double defaultValue);
    static QString StringValue(const QString& name, const QString& location, const QString& defaultValue);

    static void setBooleanValue(const QString& name, const QString& location, bool value);
    static void setIntegerValue(const QString& name, const QString& location, qint64 value);
    static void setDoubleValue(const QString& name, const QString& location, double value);
    static void setStringValue(const QString& name, const QString& location, const QString& value);

    // Anything that reports its location key (the monitor container), by reference or pointer.
    template <class Controller> static QString LocationOf(const Controller& controller) {
        if constexpr (std::is_pointer_v<Controller>)
            return checked(controller, "controller")->Location();
        else
            return controller.Location();
    }
    template <class C>
    static constexpr bool kIsController =
        !std::is_convertible_v<const C&, QString> &&
        (
            requires(const C& c) { c.Location(); } || requires(const C& c) { c->Location(); });

    template <class C>
    requires kIsController<C>
    static bool BooleanValue(const QString& name, const C& controller, bool defaultValue) {
        return BooleanValue(name, LocationOf(controller), defaultValue);
    }
    template <class C>
    requires kIsController<C>
    static qint64 IntegerValue(const QString& name, const C& controller, qint64 defaultValue) {
        return IntegerValue(name, LocationOf(controller), defaultValue);
    }
    template <class C>
    requires kIsController<C>
    static double DoubleValue(const QString& name, const C& controller, double defaultValue) {
        return DoubleValue(name, LocationOf(controller), defaultValue);
    }
    template <class C>
    requires kIsController<C>
    static QString StringValue(const QString& name, const C& controller, const QString& defaultValue) {
        return StringValue(name, LocationOf(controller), defaultValue);
    }
    template <class C>
    requires kIsController<C>
    static void setBooleanValue(const QString& name, const C& controller, bool value) {
        setBooleanValue(name, LocationOf(controller), value);
    }
    template <class C>
    requires kIsController<C>
    static void setIntegerValue(const QString& name, const C& controller, qint64 value) {
        setIntegerValue(name, LocationOf(controller), value);
    }
    template <class C>
    requires kIsController<C>
    static void setDoubleValue(const QString& name, const C& controller, double value) {
        setDoubleValue(name, LocationOf(controller), value);
    }
    template <class C>
    requires kIsController<C>
    static void setStringValue(const QString& name, const C& controller, const QString& value) {
        setStringValue(name, LocationOf(controller), value);
    }

    // Creates the table when the data file lacks it.
    static void CreateTable();
    // Rows of every location.
    static qint64 Count();
    // Every row, in byte order of the names.
    static QList<std::shared_ptr<clsT_Settings>> List();

    // The value texts. They never depend on the program's locale: the point is always ".".
    static QString BooleanText(bool value);
    static QString IntegerText(qint64 value);
    // One decimal, rounded; no digit before the point when the integer part is 0 (".4").
    static QString DoubleText(double value);
    static bool BooleanFromText(const QString& text);
    // The text's leading decimal number (sign, digits, point, exponent); 0 when it has none.
    static double DoubleFromText(const QString& text);
    // The leading number truncated toward zero, held within the 64-bit range.
    static qint64 IntegerFromText(const QString& text);
};

} // namespace gDataFile
